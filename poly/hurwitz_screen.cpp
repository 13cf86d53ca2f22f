// Main menu item 5: the Hurwitz stability test, one polynomial after another until the
// degree 0 is entered.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "linalg/elimination.h"
#include "linalg/matrix_io.h"
#include "poly/coefficient_input.h"
#include "poly/hurwitz.h"

namespace {

// The Hurwitz matrix, the elimination of it beside an identity, and one block copy; or,
// after them, the check's elimination in double-double with its bounds.
double doubles_for_degree(double n) {
    double minors = matrix_doubles(n, 2 * n) + matrix_doubles(n, n) + 2 * n + 1 +
                    elimination_workspace_doubles(n, n);
    double check = 3 * n * n + 8 * n;
    return matrix_doubles(n, n) + (minors > check ? minors : check);
}

int read_degree() {
    return read_size_that_fits(
        [](double n) { return n < INT_MAX / 2 ? doubles_for_degree(n) : HUGE_VAL; });
}

// The criterion needs a positive leading coefficient; the whole polynomial is typed again.
void read_coefficients(std::vector<double>& a, int n) {
    for (;;) {
        read_coefficient_list(a.data(), n + 1);
        if (a[0] > 0) return;
        flush_input();
        print("亲，最高次项系数一定要是正的，请重新输入%d个系数：\n", n + 1);
    }
}

// One polynomial of degree n: its coefficients, the Hurwitz matrix and its minors.
void test_polynomial(int n) {
    std::vector<double> a(n + 1);
    print("请输入%d个该一般式方程的系数，注意由高次按顺序输入，没有就输入0\n", n + 1);
    read_coefficients(a, n);

    Matrix h = hurwitz_matrix(a.data(), n);
    print_text("霍尔维兹矩阵是：\n");
    print_matrix(h, n, n, 2, "  ");
    pause_screen();

    std::vector<double> d(n);
    HurwitzReport report;
    {
        Progress progress("正在计算霍尔维兹行列式…");
        hurwitz_minors(h, n, d.data());
        // D1 is a1 itself; a value that is not a number is not positive either. What is
        // printed is vouched for, mended or warned.
        report = check_hurwitz(a.data(), h, n, d.data());
    }
    std::string line;
    for (int k = 1; k <= n; ++k) {
        line.append("D").append(std::to_string(k)).append("=");
        append_fixed(line, report.shown[k - 1], kMinorDecimals);
        line += "  ";
    }
    print_text(line);
    print_text(report.verdict);
    print_text(report.warning);
    pause_screen();
}

}  // namespace

void hurwitz_screen() {
    for (;;) {
        clear_screen();
        print_text("请输入方程的最高次数，如果输入0 则退出！注意最高次项系数一定要是正的：");
        // A degree whose computation finds no memory is refused and read again at once.
        if (run_for_size(read_degree, [](int n) { if (n > 0) test_polynomial(n); }) == 0) return;
    }
}
