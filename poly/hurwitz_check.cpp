// What the Hurwitz screen prints, vouched for: each Dk as the stated elimination gives it
// where the error bounds of hurwitz_bounds.cpp show it right to its printed digits
// (kMinorDecimals, by console/printed_digits.h), and the
// verdict where the signs of the minors are known. The exact minors (hurwitz_exact.cpp), or
// where they would take too long the double-double elimination, are computed only where the
// bounds in double leave a minor in doubt; the minors they vouch for are printed from them,
// and the signs they know decide the verdict.
#include <cmath>

#include "console/console.h"
#include "console/printed_digits.h"
#include "poly/hurwitz.h"

namespace {

const char kRecomputed[] = "警告：部分霍尔维兹行列式的舍入误差大，结果已重新计算！\n";
const char kValuesInDoubt[] =
    "警告：部分霍尔维兹行列式超出双精度范围或误差较大，其打印值可能不正确，稳定性判断不受影响！\n";
const char kVerdictInDoubt[] = "警告：部分霍尔维兹行列式的符号无法确定，稳定性判断可能不正确！\n";

// Residue steps for the exact minors (a few seconds at most); beyond, double-double.
constexpr double kExactBudget = 2e9;

// Whether shown, printed, is right for every value within m.error of m.value + m.low.
bool vouched_for(double shown, const MinorBound& m) {
    return m.known && !m.beyond_range &&
           prints_right(shown, m.value, m.error, kMinorDecimals, m.low);
}

}  // namespace

HurwitzReport check_hurwitz(const double* a, const Matrix& h, int n, const double* d) {
    HurwitzReport report;
    report.shown.assign(d, d + n);
    bool stated_stable = true;
    for (int k = 0; k < n; ++k) stated_stable = stated_stable && d[k] > 0;
    report.stable = stated_stable;
    // An infinite or NaN coefficient has no exact minors to hold the printed ones to.
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(a[i])) return report;

    std::vector<MinorBound> plain = hurwitz_minor_bounds(h, n, false), careful;
    bool values_in_doubt = false, mended = false;
    std::vector<int> sign(n, 2);  // 2: unknown
    for (int k = 0; k < n; ++k) {
        if (plain[k].known) sign[k] = plain[k].sign;
        if (vouched_for(d[k], plain[k])) continue;
        if (careful.empty() && !hurwitz_minors_exact(a, n, careful, kExactBudget))
            careful = hurwitz_minor_bounds(h, n, true);
        const MinorBound& c = careful[k];
        if (sign[k] == 2 && c.known) sign[k] = c.sign;
        if (vouched_for(d[k], c)) continue;
        // The nearest double may print on the other side of a last decimal's half-way point
        // than the exact value lies; a neighbour then prints it right.
        bool found = false;
        for (double candidate : {c.value, std::nextafter(c.value, HUGE_VAL),
                                 std::nextafter(c.value, -HUGE_VAL)})
            if (!found && vouched_for(candidate, c)) {
                report.shown[k] = candidate;
                found = mended = true;
            }
        if (!found) values_in_doubt = true;
    }
    bool unstable = false, all_positive = true;
    for (int k = 0; k < n; ++k) {
        if (sign[k] == 0 || sign[k] == -1) unstable = true;
        if (sign[k] != 1) all_positive = false;
    }
    bool verdict_known = unstable || all_positive;
    if (verdict_known) {
        if (all_positive != stated_stable) mended = true;
        report.stable = all_positive;
    }
    report.warning = !verdict_known  ? kVerdictInDoubt
                     : values_in_doubt ? kValuesInDoubt
                     : mended          ? kRecomputed
                                       : "";
    return report;
}
