// The signs of printed zeros kept as the method alone gives them (poly/root_verdict.h).
#include <cmath>
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/printed_digits.h"
#include "poly/polynomial_roots.h"
#include "poly/root_verdict.h"

namespace {

bool prints_as_zero(double x) { return ::prints_as_zero(x, kRootDecimals); }

}  // namespace

// Only the numbers a line prints count: a real root's unused b is always 0, and taking it for
// a printed zero ran the whole search a second time for every polynomial with a real root.
bool some_print_as_zero(const std::vector<RootLine>& lines) {
    for (const RootLine& l : lines) {
        switch (l.kind) {
            case RootLine::kReal:
            case RootLine::kDouble:
                if (prints_as_zero(l.a)) return true;
                break;
            case RootLine::kTwoReal:
            case RootLine::kPair:
                if (prints_as_zero(l.a) || prints_as_zero(l.b)) return true;
                break;
            case RootLine::kGaveUp:
            case RootLine::kNothing:
                break;
        }
    }
    return false;
}

void keep_signs_of_zeros(std::vector<RootLine>& lines, const std::vector<RootLine>& stated) {
    if (stated.size() != lines.size()) return;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (stated[i].kind != lines[i].kind) return;
    auto keep = [](double& x, double s) {
        if (prints_as_zero(x) && prints_as_zero(s) && std::signbit(x) != std::signbit(s)) x = s;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == RootLine::kGaveUp) continue;
        keep(lines[i].a, stated[i].a);
        keep(lines[i].b, stated[i].b);
    }
}
