// The inverse of A (mode other than 3) or A^-1 B (mode 3): solve_augmented reduces [A | B],
// with B the identity for the inverse, and shows [I | A^-1 B] itself.
#include "console/console.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/size_entry.h"

void inverse_screen(int mode) {
    clear_screen();
    flush_input();
    print_text("请输入A矩阵的阶数: ");
    // A, the identity and [A | I] for the inverse; for A^-1 B, A and [A | B] at their
    // narrowest until B's width is known.
    int n = read_size_that_fits([mode](double n) {
        return mode == 3 ? matrix_doubles(n, n) + solver_doubles(n, 0)
                         : 2 * matrix_doubles(n, n) + solver_doubles(n, n);
    });
    Matrix a(n, n);
    print_text("请输入A矩阵：\n");
    read_matrix(a, n, n);
    int m = n;
    Matrix b;
    if (mode == 3) {
        print_text("请输入B矩阵的列数，可以计算A逆乘B矩阵: ");
        m = read_size_that_fits([n](double m) {
            return matrix_doubles(n, n) + matrix_doubles(n, m) + solver_doubles(n, m);
        });
        b = Matrix(n, m);
        print_text("请输入B矩阵：\n");
        read_matrix(b, n, m);
    } else {
        print_text("A的逆矩阵是：\n");
        b = Matrix(n, n);
        for (int i = 0; i < n; ++i) b[i][i] = 1.0;
    }
    solve_augmented(a, n, b, m);
    pause_screen();
    clear_screen();
}
