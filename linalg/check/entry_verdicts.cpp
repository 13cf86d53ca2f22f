// What the exact values of a product's or a power's entries say of their printed text
// (linalg/check/entry_verdicts.h).
#include "linalg/check/entry_verdicts.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/printed_digits.h"

namespace {

const char kReplaced[] = "警告：乘积中有%d个元素因舍入误差而不准确，以上已改为正确舍入的值！\n";
const char kInDoubt[] =
    "警告：乘积中有%d个元素的舍入误差可能影响最后几位数字，这些数字可能不准确！\n";

// What the exact value says of an entry printed as `stated`.
struct Judged {
    bool right = true;
    bool beyond = false;  // beyond a double's range
    double value = 0;     // what to print where not right
};

Judged judge(const Decimal& exact, double stated, int decimals) {
    Judged j;
    const double v = to_double(exact);
    j.value = v;
    if (!std::isfinite(v)) {
        j.beyond = true;
        j.right = false;
        return j;
    }
    if (std::fabs(v) * 0x1p-52 > decimal_unit(decimals)) {
        double shown = std::strtod(printed_text(stated, decimals).c_str(), nullptr);
        j.right = std::isfinite(stated) &&
                  std::fabs(shown - v) <= 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 8);
        return j;
    }
    std::string other, text = fixed_text(exact, decimals, &other);
    std::string s = std::isfinite(stated) ? printed_text(stated, decimals) : std::string();
    j.right = s == text || s == other;
    j.value = std::strtod(text.c_str(), nullptr);
    return j;
}

// "约为-1.23456789e+400" of an exact value beyond a double.
std::string about(const Decimal& v) {
    std::string digits = digit_text(v);
    Decimal m = v;
    m.exponent = -(static_cast<int>(digits.size()) - 1);
    long exponent = static_cast<long>(digits.size()) - 1 + v.exponent;
    std::string mantissa = fixed_text(m, 8);
    if (mantissa.rfind("10.", 0) == 0 || mantissa.rfind("-10.", 0) == 0) {
        m.exponent -= 1;
        exponent += 1;
        mantissa = fixed_text(m, 8);
    }
    return "约为" + mantissa + "e+" + std::to_string(exponent);
}

}  // namespace

// The lowest set bit's exponent of x != 0 (finite).
int lowest_bit(double x) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((1ull << 52) - 1);
    if (field == 0) return -1074 + std::countr_zero(mantissa);
    return field - 1075 + std::countr_zero(mantissa | (1ull << 52));
}

// Whether x is exactly the decimal that was typed for it: its own decimal expansion has at
// most 15 significant digits (and so is the shortest that reads back as x).
bool exactly_typed(double x) {
    if (x == 0) return true;
    if (!std::isfinite(x) || std::fabs(x) < 0x1p-1022) return false;
    int low = lowest_bit(x);
    if (low >= 0) return std::fabs(x) < 0x1p53;
    if (low < -22) return false;
    static const double kFives[23] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                      9765625, 48828125, 244140625, 1220703125, 6103515625,
                                      30517578125, 152587890625, 762939453125, 3814697265625,
                                      19073486328125, 95367431640625, 476837158203125,
                                      2384185791015625};
    double whole = std::ldexp(std::fabs(x), -low);  // an integer below 2^53
    return whole * kFives[-low] < 1e15;
}

// Whether x printed with `decimals` is right wherever within err of it the exact value lies.
bool vouched(double x, double err, int decimals) {
    if (!std::isfinite(x) || !(err < HUGE_VAL)) return false;
    if (err == 0) return true;
    const double unit = decimal_unit(decimals), ax = std::fabs(x);
    if (ax * 0x1p-52 > unit) {
        const double low = ax - err;
        return low > 0 && err <= 0.25 * std::pow(10.0, std::floor(std::log10(low)) - 8);
    }
    const double s = ax / unit;
    const double gap = std::fabs(s - std::floor(s) - 0.5) - s * 0x1p-51 - 1e-6;
    if (gap * unit > err) return true;
    const double wide = err + 4 * kUnit * ax;
    return printed_text(x - wide, decimals) == printed_text(x + wide, decimals);
}

std::string EntryTally::lines() const {
    std::string out;
    char text[400];
    if (beyond == 1) {
        std::snprintf(text, sizeof text, "警告：第%d行第%d列的元素超出了双精度数的范围，%s！\n",
                      beyond_i + 1, beyond_j + 1, beyond_value.c_str());
        out += text;
    } else if (beyond > 1) {
        std::snprintf(text, sizeof text,
                      "警告：共有%d个元素超出了双精度数的范围，其中第%d行第%d列%s！\n", beyond,
                      beyond_i + 1, beyond_j + 1, beyond_value.c_str());
        out += text;
    }
    if (replaced) {
        std::snprintf(text, sizeof text, kReplaced, replaced);
        out += text;
    }
    if (in_doubt) {
        std::snprintf(text, sizeof text, kInDoubt, in_doubt);
        out += text;
    }
    return out;
}

// Applies what the exact values (one per entry in doubt) say to the report.
void apply_exact(ProductReport& report, EntryTally& tally, const Matrix& r,
                 const std::vector<Doubtful>& entries, const std::vector<Decimal>& exact,
                 int decimals, const std::vector<char>* settled) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (settled && (*settled)[e]) continue;
        const Doubtful& x = entries[e];
        Judged j = judge(exact[e], r[x.i][x.j], decimals);
        if (j.right) continue;
        report.replaced = true;
        if (j.beyond) {
            report.shown.push_back(
                {x.i, x.j, std::copysign(HUGE_VAL, exact[e].negative ? -1.0 : 1.0)});
            // The first such entry by rows is named, in whatever order they come.
            if (tally.beyond++ == 0 || x.i < tally.beyond_i ||
                (x.i == tally.beyond_i && x.j < tally.beyond_j)) {
                tally.beyond_i = x.i;
                tally.beyond_j = x.j;
                tally.beyond_value = about(exact[e]);
            }
            continue;
        }
        report.shown.push_back({x.i, x.j, j.value});
        ++tally.replaced;
    }
}

ShownEntries::ShownEntries(Matrix& m, const ProductReport& report) : m_(m), report_(report) {
    stated_.reserve(report.shown.size());
    for (const ProductReport::Entry& e : report.shown) {
        stated_.push_back(m[e.i][e.j]);
        m[e.i][e.j] = e.value;
    }
}

ShownEntries::~ShownEntries() {
    for (std::size_t e = report_.shown.size(); e-- > 0;)
        m_[report_.shown[e].i][report_.shown[e].j] = stated_[e];
}
