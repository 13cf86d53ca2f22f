#include "linalg/elimination.h"

bool eliminate_forward(Matrix& a, int n, int w) {
    for (int i = 0; i < n - 1; ++i) {
        if (a[i][i] == 0.0) {
            for (int j = i + 1; j < n; ++j) {
                if (j == n - 1 && a[n - 1][i] == 0.0) return false;
                if (a[j][i] != 0.0) {
                    double* ri = a[i];
                    double* rj = a[j];
                    for (int k = 0; k < w; ++k) {
                        double t = ri[k];
                        ri[k] = rj[k];
                        rj[k] = -t;
                    }
                    break;
                }
            }
        }
        const double* ri = a[i];
        for (int j = i + 1; j < n; ++j) {
            double* rj = a[j];
            double f = rj[i] / ri[i];
            for (int k = 0; k < w; ++k) rj[k] = rj[k] - f * ri[k];
        }
    }
    return true;
}

double diagonal_product(const Matrix& a, int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= a[i][i];
    return p;
}

void eliminate_backward(Matrix& a, int n, int w) {
    for (int i = n - 1; i >= 1; --i) {
        const double* ri = a[i];
        for (int j = i - 1; j >= 0; --j) {
            double* rj = a[j];
            double f = rj[i] / ri[i];
            for (int k = w - 1; k >= 0; --k) rj[k] = rj[k] - f * ri[k];
        }
    }
}

void normalise_rows(Matrix& a, int n, int w) {
    for (int j = 0; j < n; ++j) {
        double* rj = a[j];
        double d = rj[j];
        for (int k = 0; k < w; ++k) rj[k] = rj[k] / d;
    }
}
