// The matrix product that shows itself: every caller (the multiplication and power screens,
// the circular convolution) relies on the product being printed and paused on the moment it
// is formed.
#include "linalg/matrix_product.h"

#include "console/console.h"
#include "console/progress.h"
#include "linalg/matrix_io.h"
#include "linalg/product.h"

Matrix matrix_product(const Matrix& a, int ra, int ca, const Matrix& b, int rb, int cb) {
    Matrix r(ra, cb);
    if (ca != rb) {
        print_text("\n重大错误警告!A的列数要和B的行数相等 才能进行矩阵乘法！\n");
        return r;
    }
    {
        Progress progress("正在计算矩阵乘积…");
        multiply_into(a, ra, ca, b, cb, r);
    }
    print_text("AxB矩阵结果是di=：\n");
    print_matrix(r, ra, cb, 6, "  ");
    pause_screen();
    return r;
}
