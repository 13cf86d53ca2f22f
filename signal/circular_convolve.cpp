// Circular convolution as the product of a circulant matrix and a column.
//
//   C[r][c] = x((r - c) mod l)   (0 where that index is m or more)
//   H[i][0] = h(i)               (0 for i >= n)
//   y = C H,  y(i) = sum_k x((i - k) mod l) h(k)
//
// C is filled by diagonals: the d-th diagonal below the main one (d = 0 is the main one)
// holds x(d), the d-th above it holds x(l - d). With l >= m + n - 1 nothing wraps and y is
// the linear convolution of x and h.
#include "signal/circular_convolve.h"

#include <string>

#include "console/console.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_product.h"
#include "linalg/product.h"

double circular_convolve_doubles(double l) {
    return matrix_doubles(l, l) + 2 * matrix_doubles(l, 1) + product_workspace_doubles(l, l, 1);
}

Matrix circular_convolve(const double* x, int m, const double* h, int n, int l) {
    Matrix c(l, l);
    for (int d = 0; d < l; ++d) {
        double v = d < m ? x[d] : 0.0;
        for (int j = 0; j < l - d; ++j) c[j + d][j] = v;
    }
    for (int d = 1; d < l; ++d) {
        double v = l - d < m ? x[l - d] : 0.0;
        for (int j = 0; j < l - d; ++j) c[j][j + d] = v;
    }
    Matrix column(l, 1);
    for (int i = 0; i < l; ++i) column[i][0] = i < n ? h[i] : 0.0;

    print_text("\n\t卷积矩阵是：\n\t");
    print_matrix(c, l, l, 2, "  ", "\n\t");
    // The column is announced with the same words as the matrix.
    print_text("\n卷积矩阵是：\n\t");
    print_matrix(column, l, 1, 2, "  ", "\n\t");
    Matrix result = matrix_product(c, l, l, column, l, 1);
    flush_input();
    clear_screen();
    return result;
}
