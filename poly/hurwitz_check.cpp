// What the Hurwitz screen prints, vouched for: each Dk as the stated elimination gives it
// where the error bounds of hurwitz_bounds.cpp show it right to its printed digits
// (kMinorDecimals, by console/printed_digits.h), and the
// verdict where the signs of the minors are known. The exact minors (hurwitz_exact.cpp), or
// where they would take too long the double-double elimination, are computed only where the
// bounds in double leave a minor in doubt; the minors they vouch for are printed from them,
// and the signs they know decide the verdict.
//
// The verdict says only what the signs show, with a0 > 0: all Dk positive, stable (the
// criterion). A negative Dk: a root in the open right half-plane, since every polynomial with
// its roots in the closed left half-plane is a limit of stable ones and so has every Dk >= 0.
// A zero Dk and none negative: not asymptotically stable, and there are roots on the
// imaginary axis or a pair s, -s symmetric about the origin (Orlando: D(n-1) is a0^(n-1) times
// the product of all s_i + s_j, and Dn = an D(n-1); so it was found of every integer
// polynomial of degree 3 to 5 with coefficients -3 ... 3 whose minors are all >= 0 but one);
// whether one lies in the right half-plane is not told (s^2 + 4 has none, s^4 + 1 two).
#include <cmath>

#include "console/console.h"
#include "console/printed_digits.h"
#include "poly/hurwitz.h"

namespace {

const char kRecomputed[] = "警告：部分霍尔维兹行列式的舍入误差大，结果已重新计算！\n";
const char kValuesInDoubt[] =
    "警告：部分霍尔维兹行列式超出双精度范围或误差较大，其打印值可能不正确，稳定性判断不受影响！\n";
const char kVerdictInDoubt[] = "警告：部分霍尔维兹行列式的符号无法确定，稳定性判断可能不正确！\n";

const char kStable[] = "\n该系统是稳定的\n";
const char kRightHalfPlane[] = "\n因为Dn不全为正，存在位于右半平面的根，所以该系统不稳定\n";
const char kZeroMinor[] =
    "\n因为Dn中有等于0的且没有负的，存在位于虚轴上或关于原点对称的根，所以该系统不是渐近稳定的"
    "（临界稳定或不稳定）\n";
// A zero Dk beside one whose sign is not known.
const char kNotAsymptotic[] = "\n因为Dn中有等于0的，所以该系统不是渐近稳定的\n";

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
    report.verdict = stated_stable ? kStable : kRightHalfPlane;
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
    bool negative = false, zero = false, unknown = false, all_positive = true;
    for (int k = 0; k < n; ++k) {
        negative = negative || sign[k] == -1;
        zero = zero || sign[k] == 0;
        unknown = unknown || sign[k] == 2;
        if (sign[k] != 1) all_positive = false;
    }
    bool verdict_known = negative || zero || all_positive;
    if (verdict_known) {
        if (all_positive != stated_stable) mended = true;
        report.stable = all_positive;
        report.verdict = all_positive ? kStable
                         : negative   ? kRightHalfPlane
                         : unknown    ? kNotAsymptotic
                                      : kZeroMinor;
    }
    report.warning = !verdict_known  ? kVerdictInDoubt
                     : values_in_doubt ? kValuesInDoubt
                     : mended          ? kRecomputed
                                       : "";
    return report;
}
