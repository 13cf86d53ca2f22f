// The inverse of A (mode other than 3) or A^-1 B (mode 3): solve_augmented reduces [A | B],
// with B the identity for the inverse, and shows [I | A^-1 B] itself.
#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/screen_sizes.h"

namespace {

// B's width for A^-1 B, then B, and the reduction; a width whose computation finds no memory
// is refused and read again.
void times_b(Matrix& a, int n) {
    print_text("请输入B矩阵的列数，可以计算A逆乘B矩阵: ");
    auto need = [n](double m) {
        return matrix_doubles(n, n) + matrix_doubles(n, m) + solver_doubles(n, m);
    };
    run_for_size([&need] { return read_size_that_fits(need); }, [&a, n](int m) {
        Matrix b(n, m);
        print_text("请输入B矩阵：\n");
        read_matrix(b, n, m);
        Progress progress("正在计算A逆乘B…");
        solve_augmented(a, n, b, m);
    });
}

void inverse_of(Matrix& a, int n) {
    print_text("A的逆矩阵是：\n");
    Matrix b(n, n);
    for (int i = 0; i < n; ++i) b[i][i] = 1.0;
    Progress progress("正在计算逆矩阵…");
    solve_augmented(a, n, b, n);
}

}  // namespace

void inverse_screen(int mode) {
    clear_screen();
    flush_input();
    print_text("请输入A矩阵的阶数: ");
    // A, the identity and [A | I] for the inverse; for A^-1 B, A and [A | B] at their
    // narrowest until B's width is known.
    auto need = [mode](double n) {
        return mode == 3 ? matrix_doubles(n, n) + solver_doubles(n, 0)
                         : 2 * matrix_doubles(n, n) + solver_doubles(n, n);
    };
    // An order whose computation finds no memory is refused and read again.
    run_for_size([&need] { return read_size_that_fits(need); }, [mode](int n) {
        Matrix a(n, n);
        print_text("请输入A矩阵：\n");
        read_matrix(a, n, n);
        if (mode == 3)
            times_b(a, n);
        else
            inverse_of(a, n);
    });
    pause_screen();
    clear_screen();
}
