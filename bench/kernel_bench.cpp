// Kernels alone, timed on matrices the driver (run_bench.py) wrote as raw doubles, so numkit
// and numpy work on the same numbers.
//
//   numkit_kernel_bench KERNEL N THREADS REPEATS A.f64 [B.f64] [SIZE=VALUE ...]
//   numkit_kernel_bench info
//
// SIZE=VALUE sets one of the kernel sizes (tile_rows, product_depth, run_bytes,
// product_columns, block, chunk) in place of the rule's choice; `info` prints the processor,
// its caches and instruction sets, the width of the row kernels chosen for it and the sizes
// the rule chooses, one `key: value` a line.
//
// KERNEL: det (determinant_by_elimination of A), solve (the solver's Gauss-Jordan reduction of
// [A | b] without its printing, b the first column of B) or product (A * B, both N x N);
// det-checked, solve-checked and product-checked: the same with what the screens add, the
// check of the result (linalg/check/checks.h, product_check.h); the copy the determinant's check keeps and the room of the solver's
// factors are made outside the timing, as the screens make them before the computation (the
// copy while reading the matrix, the factors' room with the augmented matrix).
// THREADS: kernel threads, 0 for every core. Prints the seconds of each run on one line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "linalg/check/checks.h"
#include "linalg/check/product_check.h"
#include "linalg/determinant.h"
#include "linalg/kernel_threads.h"
#include "linalg/linear_system.h"
#include "linalg/matrix.h"
#include "linalg/kernel_sizes.h"
#include "linalg/product.h"
#include "linalg/row_kernels.h"
#include "platform/cpu.h"
#include "poly/power_lanes.h"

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

void print_info() {
    const CpuInfo& c = cpu_info();
    const KernelSizes& s = kernel_sizes();
    std::printf("cpu: %s\nvendor: %s\nfamily: %d\nmodel: %d\navx2: %d\navx512f: %d\n"
                "fma: %d\nwide_pipes: %d\nkernel_bits: %d\npower_lanes: %d\n",
                c.name.c_str(), c.vendor.c_str(), c.family, c.model, c.avx2, c.avx512f, c.fma,
                c.wide_pipes, row_kernels().bits, power_lanes_kernel().lanes);
    std::printf("l1d: %ld\nl2: %ld\nl3: %ld\nl3_sharing: %d\nusable_cpus: %d\n", c.caches.l1d,
                c.caches.l2, c.caches.l3, c.caches.l3_sharing, c.usable_cpus);
    std::printf("tile_rows: %d\nproduct_depth: %d\nrun_bytes: %d\nproduct_columns: %d\n"
                "block: %d\nchunk: %d\n",
                s.tile_rows, s.product_depth, s.run_bytes, s.product_columns, s.block, s.chunk);
}

// Takes SIZE=VALUE arguments out of argv.
int take_sizes(int argc, char** argv) {
    KernelSizes s = kernel_sizes();
    struct Field {
        const char* name;
        int* value;
    } fields[] = {{"tile_rows", &s.tile_rows}, {"product_depth", &s.product_depth},
                  {"run_bytes", &s.run_bytes}, {"product_columns", &s.product_columns},
                  {"block", &s.block},         {"chunk", &s.chunk}};
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        bool taken = false;
        if (eq != std::string::npos) {
            for (Field& f : fields) {
                if (arg.compare(0, eq, f.name) == 0 && eq == std::strlen(f.name)) {
                    *f.value = std::atoi(arg.c_str() + eq + 1);
                    taken = true;
                }
            }
        }
        if (!taken) argv[kept++] = argv[i];
    }
    set_kernel_sizes(s);
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    argc = take_sizes(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "info") {
        print_info();
        return 0;
    }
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
    const bool checked = kernel.ends_with("-checked");
    const std::string base = checked ? kernel.substr(0, kernel.size() - 8) : kernel;
    if (base != "det") {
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
        double largest_a = 0, largest_b = 0;
        if (base == "det") {
            work = a.copy();
        } else if (base == "solve") {
            work = Matrix(n, n + 1);
            // The solver's copy into [A | b] also finds their largest entries for the check.
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < n; ++k) {
                    work[i][k] = a[i][k];
                    largest_a = std::fmax(largest_a, std::fabs(a[i][k]));
                }
                work[i][n] = b[i][0];
                largest_b = std::fmax(largest_b, std::fabs(b[i][0]));
            }
        } else if (base == "product") {
            work = Matrix(n, n);
        } else {
            std::fprintf(stderr, "unknown kernel %s\n", kernel.c_str());
            return 2;
        }
        Matrix b1;
        if (checked && base == "solve") {
            b1 = Matrix(n, 1);
            for (int i = 0; i < n; ++i) b1[i][0] = b[i][0];
        }
        // The screen keeps its copy of the matrix as it reads it.
        KeptMatrix typed;
        if (base == "det" && checked) typed = keep_for_check(work, n);
        auto start = std::chrono::steady_clock::now();
        if (base == "det" && checked) {
            bool exchanged = false;
            double value = determinant_by_elimination(work, n, &exchanged);
            sink = check_determinant(typed, work, n, value, exchanged).value;
        } else if (base == "det") {
            sink = determinant_by_elimination(work, n);
        } else if (base == "solve" && checked) {
            double largest_u = 0, identity_off = -1;
            bool regular = gauss_jordan(work, n, n + 1, nullptr, &largest_u, nullptr, &identity_off);
            CheckedSolution c = check_solution(a, n, b1, 1, {work, regular, largest_u, identity_off},
                                               {largest_a, largest_b});
            sink = c.replaced ? c.result[0][n] : work[0][n];
        } else if (base == "solve") {
            gauss_jordan(work, n, n + 1);
            sink = work[0][n];
        } else if (checked) {
            multiply_into(a, n, n, b, n, work);
            sink = check_product(a, n, n, b, n, work, 6).replaced;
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
