// Kernels alone, timed on matrices the driver (run_bench.py) wrote as raw doubles, so numkit
// and numpy work on the same numbers.
//
//   numkit_kernel_bench KERNEL N THREADS REPEATS A.f64 [B.f64]
//
// KERNEL: det (determinant_by_elimination of A), solve (the solver's Gauss-Jordan reduction of
// [A | b] without its printing, b the first column of B) or product (A * B, both N x N).
// THREADS: kernel threads, 0 for every core. Prints the seconds of each run on one line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "linalg/determinant.h"
#include "linalg/kernel_threads.h"
#include "linalg/linear_system.h"
#include "linalg/matrix.h"
#include "linalg/product.h"

namespace {

Matrix read_raw(const char* path, int rows, int cols) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        std::exit(2);
    }
    Matrix m(rows, cols);
    for (int i = 0; i < rows; ++i) {
        if (std::fread(m[i], sizeof(double), cols, f) != static_cast<std::size_t>(cols)) {
            std::fprintf(stderr, "%s: too short for %d x %d\n", path, rows, cols);
            std::exit(2);
        }
    }
    std::fclose(f);
    return m;
}

volatile double sink;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s det|solve|product N THREADS REPEATS A.f64 [B.f64]\n",
                     argv[0]);
        return 2;
    }
    const std::string kernel = argv[1];
    const int n = std::atoi(argv[2]);
    set_kernel_threads(std::atoi(argv[3]));
    const int repeats = std::max(1, std::atoi(argv[4]));
    const Matrix a = read_raw(argv[5], n, n);
    Matrix b;
    if (kernel != "det") {
        if (argc < 7) {
            std::fprintf(stderr, "%s needs B\n", kernel.c_str());
            return 2;
        }
        b = read_raw(argv[6], n, n);
    }

    std::vector<double> seconds;
    for (int r = 0; r < repeats; ++r) {
        // The copy the kernel works on is made outside the timing.
        Matrix work;
        if (kernel == "det") {
            work = a.copy();
        } else if (kernel == "solve") {
            work = Matrix(n, n + 1);
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < n; ++k) work[i][k] = a[i][k];
                work[i][n] = b[i][0];
            }
        } else if (kernel == "product") {
            work = Matrix(n, n);
        } else {
            std::fprintf(stderr, "unknown kernel %s\n", kernel.c_str());
            return 2;
        }
        auto start = std::chrono::steady_clock::now();
        if (kernel == "det") {
            sink = determinant_by_elimination(work, n);
        } else if (kernel == "solve") {
            gauss_jordan(work, n, n + 1);
            sink = work[0][n];
        } else {
            multiply_into(a, n, n, b, n, work);
            sink = work[0][0];
        }
        auto end = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    for (std::size_t i = 0; i < seconds.size(); ++i)
        std::printf("%s%.6f", i ? " " : "", seconds[i]);
    std::printf("\n");
}
