#include "linalg/product.h"

void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    for (int i = 0; i < ra; ++i) {
        double* ri = r[i];
        for (int j = 0; j < cb; ++j) ri[j] = 0.0;
        // k outside j: the same additions per element, in the same order, row by row.
        for (int k = 0; k < ca; ++k) {
            double aik = a[i][k];
            const double* bk = b[k];
            for (int j = 0; j < cb; ++j) ri[j] = aik * bk[j] + ri[j];
        }
    }
}
