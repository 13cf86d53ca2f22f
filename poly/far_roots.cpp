// The Newton polygon's top edges beyond the range of doubles, dropped (poly/far_roots.h).
#include "poly/far_roots.h"

#include <cmath>
#include <cstddef>

#include "console/progress.h"
#include "platform/portable_math.h"
#include "poly/newton_polygon.h"

BeyondRange drop_roots_beyond_range(std::vector<double>& c) {
    const int n = static_cast<int>(c.size()) - 1;
    BeyondRange result;
    std::vector<FarRoots>& far = result.far;
    if (n < 1) return result;
    std::vector<double> logs(n + 1);
    for (int k = 0; k <= n; ++k) {
        if (k % 4096 == 0) progress_update(k, n);  // a logarithm takes about a microsecond
        double a = std::fabs(c[n - k]);
        logs[k] = a > 0 ? real_log(a) : -INFINITY;
    }
    const std::vector<int> hull = upper_hull(logs);
    const double largest = 709.782712893384;  // ln of the largest double
    std::size_t top = hull.size() - 1;        // the leading coefficient's vertex
    double nearest_far = INFINITY;
    while (top >= 1) {
        int k = hull[top - 1], l = hull[top];
        double log_radius = (logs[k] - logs[l]) / (l - k);
        if (!(log_radius > largest)) {
            result.near = log_radius > nearest_far - 52 * 0.6931471805599453;
            break;
        }
        far.insert(far.begin(), {l - k, std::lround(log_radius / 2.302585092994046)});
        nearest_far = log_radius;
        --top;
    }
    const int dropped = n - hull[top];
    c.erase(c.begin(), c.begin() + dropped);
    return result;
}
