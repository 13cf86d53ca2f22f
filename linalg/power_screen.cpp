// Power of a square matrix: P = A^p by p - 1 products P <- A P, each shown as it is formed.
// A^0 is the identity.
#include "console/console.h"
#include "console/progress.h"
#include "linalg/check/exact_order.h"
#include "linalg/check/power_check.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/matrix_product.h"
#include "linalg/order_loop.h"
#include "linalg/screen_sizes.h"

namespace {

// A, the running power and the product that replaces it, with the product kernel's own, and
// what the check keeps beside them.
double power_doubles(double n) {
    return 2 * matrix_doubles(n, n) + product_doubles(n, n, n) + power_check_doubles(n);
}

Matrix identity(int n) {
    Matrix m(n, n);
    for (int i = 0; i < n; ++i) m[i][i] = 1.0;
    return m;
}

}  // namespace

void power_screen() {
    clear_screen();
    flush_input();
    print_text("\t请输入 A方阵的阶数：");
    // An order whose computation finds no memory is refused and read again.
    run_for_order(power_doubles, [](int n) {
        flush_input();
        Matrix a(n, n);
        // As typed too, where it is small, so that the check judges what was typed.
        std::vector<TypedDecimal> typed;
        std::vector<TypedDecimal>* kept = keeps_typed(n, n) ? &typed : nullptr;
        read_and_echo(a, n, n, {"请输入A矩阵：\n", "你刚输入的A矩阵是：\n", 3}, kept);
        print_text("请输入乘方的次数：\n");
        int p = read_size();
        flush_input();
        Matrix power = p == 0 ? identity(n) : a.copy();
        PowerCheck check(a, n, kept);
        {
            Progress progress("正在计算矩阵的乘方…");
            for (int k = 1; k < p; ++k) {
                const double steps = p - 1;
                ProgressStage step((k - 1) / steps, k / steps);
                print("第%d次相乘后：\n", k);
                power = matrix_power_step(a, n, power, check);
            }
        }
        // The identity is exact; A^p is held to the same check as each step.
        ProductReport last = p == 0 ? ProductReport{} : check.show(power, 3);
        print_text("最终结果是：\n");
        {
            ShownEntries shown(power, last);
            print_matrix(power, n, n, 3, "  ");
        }
        print_text(last.warning);
        pause_screen();
    });
}
