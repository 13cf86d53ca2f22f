// The inverse of A (mode other than 3) or A^-1 B (mode 3): solve_augmented reduces [A | B],
// with B the identity for the inverse, and shows [I | A^-1 B] itself.
#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "linalg/check/exact_rational.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/screen_sizes.h"

namespace {

// B's width for A^-1 B, then B, and the reduction; a width whose computation finds no memory
// is refused and read again.
// typed_a: A as typed where its order is small enough for the exact result, else nullptr.
void times_b(Matrix& a, int n, const std::vector<TypedDecimal>* typed_a) {
    print_text("请输入B矩阵的列数，可以计算A逆乘B矩阵: ");
    auto need = [n](double m) {
        return matrix_doubles(n, n) + matrix_doubles(n, m) + solver_doubles(n, m);
    };
    run_for_size([&need] { return read_size_that_fits(need); }, [&a, n, typed_a](int m) {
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

void inverse_of(Matrix& a, int n, const std::vector<TypedDecimal>* typed_a) {
    print_text("A的逆矩阵是：\n");
    Matrix b(n, n);
    for (int i = 0; i < n; ++i) b[i][i] = 1.0;
    const std::vector<TypedDecimal> identity = typed_a ? typed_identity(n) : std::vector<TypedDecimal>();
    Progress progress("正在计算逆矩阵…");
    solve_augmented(a, n, b, n, typed_a, typed_a ? &identity : nullptr);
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
        std::vector<TypedDecimal> typed_a;  // as typed, for the exact result of a small order
        const std::vector<TypedDecimal>* typed = n <= kExactOrder ? &typed_a : nullptr;
        read_matrix(a, n, n, n <= kExactOrder ? &typed_a : nullptr);
        if (mode == 3)
            times_b(a, n, typed);
        else
            inverse_of(a, n, typed);
    });
    pause_screen();
    clear_screen();
}
