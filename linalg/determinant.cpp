// Determinant of any order.
//
// The matrix is brought to upper-triangular form by Gaussian elimination (eliminate_forward)
// and the determinant is the product of the diagonal. A zero pivot is replaced by the first
// later row with a non-zero entry in its column, the old pivot row moving down negated, so no
// sign needs tracking; a column with nothing non-zero at or below the pivot gives 0 at once.
#include "linalg/determinant.h"

#include "console/console.h"
#include "console/progress.h"
#include "linalg/careful.h"
#include "linalg/elimination.h"
#include "linalg/matrix_io.h"

double determinant_by_elimination(Matrix& a, int n) {
    if (!eliminate_forward(a, n, n)) return 0.0;
    return diagonal_product(a, n);
}

namespace {

const char kAgain[] = "亲，您输入无效了无效的数！ 输入0退出，请重新输入行列式的阶数: ";

void say_order_too_large() {
    clear_screen();
    flush_input();
    print_text("亲，阶数太大，内存放不下！ ");
    print_text(kAgain);
}

// Asks again while the order is 1, negative or too large for memory (the matrix, the copy
// its check keeps and the elimination's workspace). After a refusal (an
// order whose computation found no memory) the first prompt is that refusal.
int read_order(bool refused) {
    if (refused)
        say_order_too_large();
    else
        print_text("输入0退出，请输入行列式的阶数: ");
    int n = read_int();
    for (;;) {
        if (n == 1 || n < 0) {
            clear_screen();
            print_text(kAgain);
        } else if (!fits_in_memory(2 * matrix_doubles(n, n) +
                                   elimination_workspace_doubles(n, n))) {
            say_order_too_large();
        } else {
            return n;
        }
        n = read_int();
    }
}

}  // namespace

void determinant_screen() {
    clear_screen();
    flush_input();
    bool refused = false;
    for (;;) {
        if (!refused) {
            clear_screen();
            flush_input();
        }
        int n = read_order(refused);
        if (n == 0) {
            print_text("欢迎使用，按任意键结束\n");
            pause_screen();
            return;
        }
        refused = !run_within_memory([n] {
            Matrix a(n, n);
            print_text("请输入行列式：\n");
            read_matrix(a, n, n);
            print_text("你刚输入的行列式是：\n");
            print_matrix(a, n, n, 2, "  ");
            CheckedValue checked;
            {
                Progress progress("正在计算行列式…");
                Matrix typed = a.copy();
                double value = determinant_by_elimination(a, n);
                checked = check_determinant(typed, a, n, value);
            }
            print_text("该行列式的值是");
            print_fixed(checked.value, 6, "\n");
            print_text(checked.warning);
            pause_screen();
            clear_screen();
        });
    }
}
