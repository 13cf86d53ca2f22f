// The scans of linalg/check/matrix_scans.h.
#include "linalg/check/matrix_scans.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "linalg/kernel_threads.h"
#include "linalg/matrix_io.h"

namespace {

// The largest |a[i][k]| over rows 0 ... n-1 and columns from(i) ... w-1, in parallel parts
// (a pass over memory: counted as several operations an element); NaN when one of them is
// a NaN or infinite. visit(i) sees each row first, on the thread that scans it, so a copy
// made there costs no second pass.
template <class From, class Visit = void (*)(int)>
double largest_over(const Matrix& a, int n, int w, From from, Visit visit = [](int) {}) {
    const int parts = parts_for(8.0 * n * static_cast<double>(w), n);
    std::vector<double> part_max(parts, 0.0);
    run_parts(parts, [&](int p) {
        double m = 0;
        bool nan = false;
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            visit(i);
            const double* r = a[i];
            for (int k = from(i); k < w; ++k) {
                const double v = std::fabs(r[k]);
                m = v > m ? v : m;
                nan |= r[k] != r[k];
            }
        }
        part_max[p] = nan || std::isinf(m) ? NAN : m;
    });
    double m = 0;
    for (double v : part_max) {
        if (std::isnan(v)) return NAN;
        m = std::fmax(m, v);
    }
    return m;
}

// The sum of |r[k]| w[k] (or of |r[k]| without w) over k0 <= k < k1, and the largest |r[k]|
// into `largest`, in four sums side by side.
double abs_sum(const double* r, const double* w, int k0, int k1, double& largest) {
    double s[4] = {0, 0, 0, 0}, m[4] = {0, 0, 0, 0};
    int k = k0;
    for (; k + 4 <= k1; k += 4)
        for (int t = 0; t < 4; ++t) {
            const double v = std::fabs(r[k + t]);
            s[t] += w ? v * w[k + t] : v;
            m[t] = v > m[t] ? v : m[t];
        }
    for (; k < k1; ++k) {
        const double v = std::fabs(r[k]);
        s[0] += w ? v * w[k] : v;
        m[0] = v > m[0] ? v : m[0];
    }
    largest = std::fmax(std::fmax(m[0], m[1]), std::fmax(m[2], m[3]));
    return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

double largest_entry(const Matrix& a, int n, int w) {
    return largest_over(a, n, w, [](int) { return 0; });
}

FactorSums factor_sums(const Matrix& a, int n) {
    std::vector<double> inverse_pivot(n);
    for (int k = 0; k < n; ++k) inverse_pivot[k] = 1 / std::fabs(a[k][k]);
    const int parts = parts_for(8.0 * n * n, n);
    std::vector<FactorSums> part(parts);
    run_parts(parts, [&](int p) {
        FactorSums f;
        bool nan = false;
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            double row_max, unused;
            const double u = abs_sum(a[i], nullptr, i, n, row_max);
            const double l = 1 + abs_sum(a[i], inverse_pivot.data(), 0, i, unused);
            nan |= !std::isfinite(u);
            f.largest_u = std::fmax(f.largest_u, row_max);
            f.u_norm = std::fmax(f.u_norm, u);
            f.l_norm = std::fmax(f.l_norm, l);
        }
        if (nan) f.largest_u = NAN;
        part[p] = f;
    });
    FactorSums all;
    for (const FactorSums& f : part) {
        if (std::isnan(f.largest_u)) {
            all.largest_u = NAN;
            return all;
        }
        all.largest_u = std::fmax(all.largest_u, f.largest_u);
        all.l_norm = std::fmax(all.l_norm, f.l_norm);
        all.u_norm = std::fmax(all.u_norm, f.u_norm);
    }
    return all;
}

void multipliers_in_place(Matrix& a, int n) {
    std::vector<double> pivot(n);
    for (int k = 0; k < n; ++k) pivot[k] = a[k][k];
    const int parts = parts_for(8.0 * n * n, n);
    run_parts(parts, [&](int p) {
        for (int j = part_start(n, parts, p); j < part_start(n, parts, p + 1); ++j) {
            double* r = a[j];
            for (int k = 0; k < j; ++k) r[k] /= pivot[k];
        }
    });
}


double largest_upper(const Matrix& a, int n, int w) {
    return largest_over(a, n, w, [](int i) { return i; });
}

KeptMatrix keep_for_check(const Matrix& a, int n) {
    KeptMatrix kept;
    kept.a = Matrix::uncleared(a.rows, a.cols);
    const std::size_t row_bytes = a.stride * sizeof(double);
    std::vector<double> margins(n);
    kept.largest = largest_over(a, n, n, [](int) { return 0; }, [&](int i) {
        std::memcpy(kept.a[i], a[i], row_bytes);
        margins[i] = row_margin(a[i], i, n);
    });
    kept.margin = n > 0 ? *std::min_element(margins.begin(), margins.end()) : 0;
    return kept;
}
