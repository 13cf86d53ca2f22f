// The matrix product that shows itself: every caller (the multiplication and power screens,
// the circular convolution) relies on the product being printed and paused on the moment it
// is formed. What is printed is checked first (linalg/check/product_check.h and
// power_check.h): the stated bits where they print right, the right value where they do not,
// with a line saying so.
#include "linalg/matrix_product.h"

#include "console/console.h"
#include "console/progress.h"
#include "linalg/matrix_io.h"
#include "linalg/product.h"

namespace {

void show_product(Matrix& r, int ra, int cb, const ProductReport& report) {
    print_text("AxB矩阵结果是di=：\n");
    {
        ShownEntries shown(r, report);
        print_matrix(r, ra, cb, 6, "  ");
    }
    print_text(report.warning);
    pause_screen();
}

}  // namespace

Matrix matrix_product(const Matrix& a, int ra, int ca, const Matrix& b, int rb, int cb,
                      const std::vector<TypedDecimal>* typed_a,
                      const std::vector<TypedDecimal>* typed_b) {
    Matrix r(ra, cb);
    if (ca != rb) {
        print_text("\n重大错误警告!A的列数要和B的行数相等 才能进行矩阵乘法！\n");
        return r;
    }
    ProductReport report;
    {
        Progress progress("正在计算矩阵乘积…");
        multiply_into(a, ra, ca, b, cb, r);
        report = check_product(a, ra, ca, b, cb, r, 6, typed_a, typed_b);
    }
    show_product(r, ra, cb, report);
    return r;
}

Matrix matrix_power_step(const Matrix& a, int n, const Matrix& p, PowerCheck& check) {
    Matrix r(n, n);
    ProductReport report;
    {
        Progress progress("正在计算矩阵乘积…");
        multiply_into(a, n, n, p, n, r);
        report = check.step(p, r, 6);
    }
    show_product(r, n, n, report);
    return r;
}
