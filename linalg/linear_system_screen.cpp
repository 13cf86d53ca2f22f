// Main menu item 3: a system of n linear equations in n unknowns, A x = b, typed by the user
// and solved by solve_augmented, which shows every stage itself.
#include "console/console.h"
#include "console/progress.h"
#include "linalg/check/exact_rational.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/order_loop.h"
#include "linalg/screen_sizes.h"

namespace {

// A, b, the augmented matrix the solver makes and its elimination's own.
double system_doubles(double n) {
    return matrix_doubles(n, n) + matrix_doubles(n, 1) + solver_doubles(n, 1);
}

}  // namespace

void linear_system_screen() {
    // A size whose computation finds no memory is refused and read again at once.
    order_loop("输入0退出，请输入方程的元数（系数矩阵的阶数），本程序可以计算出 解: ",
               [] { return read_size_that_fits(system_doubles); }, [](int n) {
                   Matrix a(n, n);
                   // As typed too, for the exact result of a small order.
                   std::vector<TypedDecimal> typed_a, typed_b;
                   const bool exact = n <= kExactOrder;
                   read_and_echo(a, n, n, {"请输入系数矩阵：\n", "你刚输入的行列式是：\n", 2},
                                 exact ? &typed_a : nullptr);
                   Matrix b(n, 1);
                   print_text("请输入解矩阵 没有就填零：\n");
                   read_matrix(b, n, 1, exact ? &typed_b : nullptr);
                   Progress progress("正在解线性方程组…");
                   solve_augmented(a, n, b, 1, exact ? &typed_a : nullptr,
                                   exact ? &typed_b : nullptr);
               });
}
