// Determinant of any order.
//
// The matrix is brought to upper-triangular form by Gaussian elimination (eliminate_forward)
// and the determinant is the product of the diagonal. A zero pivot is replaced by the first
// later row with a non-zero entry in its column, the old pivot row moving down negated, so no
// sign needs tracking; a column with nothing non-zero at or below the pivot gives 0 at once.
#include "linalg/determinant.h"

#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "linalg/check/checks.h"
#include "linalg/check/exact_rational.h"
#include "linalg/check/exact_verdict.h"
#include "linalg/elimination.h"
#include "linalg/matrix_io.h"
#include "linalg/order_loop.h"

double determinant_by_elimination(Matrix& a, int n, bool* exchanged) {
    if (!eliminate_forward(a, n, n, exchanged)) return 0.0;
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

// Asks again while the order is 1 or negative.
int read_order() {
    for (;;) {
        int n = read_int();
        if (n != 1 && n >= 0) return n;
        clear_screen();
        print_text(kAgain);
    }
}

// The matrix, the copy its check keeps and the elimination's workspace.
double order_doubles(double n) {
    return 2 * matrix_doubles(n, n) + elimination_workspace_doubles(n, n);
}

// An order too large for memory is refused with the screen's own message and read again.
int read_order_that_fits() { return read_size_that_fits(order_doubles, read_order, say_order_too_large); }

}  // namespace

void determinant_screen() {
    order_loop("输入0退出，请输入行列式的阶数: ", read_order_that_fits, [](int n) {
        Matrix a(n, n);
        std::vector<TypedDecimal> decimals;  // as typed, for the exact value
        KeptMatrix typed = read_and_echo_kept(a, n, {"请输入行列式：\n", "你刚输入的行列式是：\n", 2},
                                              n <= kExactOrder ? &decimals : nullptr);
        CheckedValue checked;
        ExactValue exact;
        {
            Progress progress("正在计算行列式…");
            bool exchanged = false;
            double value = determinant_by_elimination(a, n, &exchanged);
            if (n <= kExactOrder) exact = exact_determinant_check(decimals, n, value, a, typed.largest);
            if (!exact.decided) checked = check_determinant(typed, a, n, value, exchanged);
        }
        print_text("该行列式的值是");
        if (exact.decided) {
            print_text(exact.text + "\n" + exact.lines);
        } else {
            print_fixed(checked.value, kDeterminantDecimals, "\n");
            print_text(checked.warning);
        }
    }, say_order_too_large);
}
