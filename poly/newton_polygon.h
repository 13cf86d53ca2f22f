// The upper convex hull of the points (k, logs[k]), k = 0 ... logs.size() - 1, leaving out
// the points at -inf (zero coefficients): the Newton polygon, whose edges give the moduli of
// a polynomial's roots. Indices in increasing order.
#pragma once

#include <cmath>
#include <vector>

inline std::vector<int> upper_hull(const std::vector<double>& logs) {
    std::vector<int> hull;
    for (int k = 0; k < static_cast<int>(logs.size()); ++k) {
        if (logs[k] == -INFINITY) continue;
        while (hull.size() >= 2) {
            int i = hull[hull.size() - 2], j = hull.back();
            // j is below the line from i to k: drop it.
            if ((logs[j] - logs[i]) * (k - i) <= (logs[k] - logs[i]) * (j - i))
                hull.pop_back();
            else
                break;
        }
        hull.push_back(k);
    }
    return hull;
}
