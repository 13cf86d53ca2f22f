// Deflation by a linear factor: long division of p by a divisor vector as long as p.
//
// At step i the divisor's leading 1 stands at position i and -r at i+1, so the quotient is
// that of synthetic division by x - r: q[0] = p[0], q[i] = p[i] + r q[i-1]. The division is
// carried out in full, as written, so the quotient's bits (signed zeros and NaN included)
// do not depend on shortcuts. That is O(n^2) for one root: the progress is reported (and
// Ctrl-C looked at) at every step.
#include "console/progress.h"
#include "poly/polynomial_roots.h"

std::vector<double> deflate_linear(double* p, double* d, int n) {
    std::vector<double> q(n);
    for (int i = 0; i < n; ++i) {
        progress_update(i, n);
        q[i] = p[i] / d[i];
        for (int j = 0; j <= n; ++j) p[j] = p[j] - d[j] * q[i];
        for (int k = n; k >= 1; --k) d[k] = d[k - 1];
        d[0] = 0;
    }
    return q;
}
