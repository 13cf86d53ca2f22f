// The inverse of A and A^-1 B: solve_augmented reduces [A | B], with B the identity for the
// inverse, and shows [I | A^-1 B] itself.
#include "console/console.h"
#include "console/progress.h"
#include "linalg/check/exact_rational.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/order_loop.h"
#include "linalg/screen_sizes.h"

namespace {

// What both screens ask first: A's order (one whose computation finds no memory is refused
// and read again) and A; show(a, n, typed) then prints the result, typed being A as typed
// where its order is small enough for the exact result (else nullptr). A pause and a clear
// end them.
template <class Need, class Show>
void ask_a_then_show(Need need, Show show) {
    clear_screen();
    flush_input();
    print_text("请输入A矩阵的阶数: ");
    run_for_order(need, [&show](int n) {
        Matrix a(n, n);
        std::vector<TypedDecimal> typed;
        print_text("请输入A矩阵：\n");
        read_matrix(a, n, n, n <= kExactOrder ? &typed : nullptr);
        show(a, n, n <= kExactOrder ? &typed : nullptr);
    });
    pause_screen();
    clear_screen();
}

void show_inverse(Matrix& a, int n, const std::vector<TypedDecimal>* typed_a) {
    print_text("A的逆矩阵是：\n");
    Matrix b(n, n);
    for (int i = 0; i < n; ++i) b[i][i] = 1.0;
    const std::vector<TypedDecimal> identity = typed_a ? typed_identity(n) : std::vector<TypedDecimal>();
    Progress progress("正在计算逆矩阵…");
    solve_augmented(a, n, b, n, typed_a, typed_a ? &identity : nullptr);
}

// B's width, then B, and the reduction; a width whose computation finds no memory is refused
// and read again.
void ask_b_then_show_inverse_times_b(Matrix& a, int n, const std::vector<TypedDecimal>* typed_a) {
    print_text("请输入B矩阵的列数，可以计算A逆乘B矩阵: ");
    auto need = [n](double m) {
        return matrix_doubles(n, n) + matrix_doubles(n, m) + solver_doubles(n, m);
    };
    run_for_order(need, [&a, n, typed_a](int m) {
        Matrix b(n, m);
        std::vector<TypedDecimal> typed_b;
        // B as typed too where the exact result stays cheap: no wider than the order's limit.
        const bool exact = typed_a && m <= kExactOrder;
        print_text("请输入B矩阵：\n");
        read_matrix(b, n, m, exact ? &typed_b : nullptr);
        Progress progress("正在计算A逆乘B…");
        solve_augmented(a, n, b, m, exact ? typed_a : nullptr, exact ? &typed_b : nullptr);
    });
}

}  // namespace

void inverse_screen() {
    // A, the identity and [A | I].
    ask_a_then_show([](double n) { return 2 * matrix_doubles(n, n) + solver_doubles(n, n); },
                    show_inverse);
}

void inverse_times_b_screen() {
    // A and [A | B] at their narrowest until B's width is known.
    ask_a_then_show([](double n) { return matrix_doubles(n, n) + solver_doubles(n, 0); },
                    ask_b_then_show_inverse_times_b);
}
