// Main menu item 3: a system of n linear equations in n unknowns, A x = b, typed by the user
// and solved by solve_augmented, which shows every stage itself.
#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "linalg/check/exact_rational.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/screen_sizes.h"

namespace {

// A, b, the augmented matrix the solver makes and its elimination's own.
double system_doubles(double n) {
    return matrix_doubles(n, n) + matrix_doubles(n, 1) + solver_doubles(n, 1);
}

}  // namespace

void linear_system_screen() {
    clear_screen();
    flush_input();
    for (;;) {
        clear_screen();
        flush_input();
        print_text("输入0退出，请输入方程的元数（系数矩阵的阶数），本程序可以计算出 解: ");
        // A size whose computation finds no memory is refused and read again at once.
        int n = run_for_size([] { return read_size_that_fits(system_doubles); }, [](int n) {
            if (n == 0) return;
            Matrix a(n, n);
            print_text("请输入系数矩阵：\n");
            // As typed too, for the exact result of a small order.
            std::vector<TypedDecimal> typed_a, typed_b;
            const bool exact = n <= kExactOrder;
            read_matrix(a, n, n, exact ? &typed_a : nullptr);
            print_text("你刚输入的行列式是：\n");
            print_matrix(a, n, n, 2, "  ");
            Matrix b(n, 1);
            print_text("请输入解矩阵 没有就填零：\n");
            read_matrix(b, n, 1, exact ? &typed_b : nullptr);
            {
                Progress progress("正在解线性方程组…");
                solve_augmented(a, n, b, 1, exact ? &typed_a : nullptr, exact ? &typed_b : nullptr);
            }
            pause_screen();
            clear_screen();
        });
        if (n == 0) {
            print_text("欢迎使用，按任意键结束\n");
            pause_screen();
            return;
        }
    }
}
