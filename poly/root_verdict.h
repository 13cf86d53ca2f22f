// What the roots screen prints for the roots found one at a time, and whether a warning
// follows: the verdict of the checks on the polynomial as typed.
//
// Each printed number is polished by a few Newton steps on the polynomial as typed
// (deflation leaves the later roots right for the quotient, not for it); the polished value
// is printed only where its four decimals differ. A root passes the check when its Newton
// step |p/p'| on the polynomial as typed (double-double) is at most kLargestTrustedStep. Where
// one fails, the search gave up, or two roots coincide (deflation may find a root twice),
// all n roots are found again together (Aberth-Ehrlich, no deflation): where each found root
// lies near its own one of those, the found ones stand; otherwise the ones found together
// are printed, and a warning follows where one of them still fails.
#pragma once

#include <vector>

#include "poly/polynomial_roots.h"

// The polynomial as the checks evaluate it: all coefficients scaled by one power of two,
// which leaves the roots as they are, so that the largest lies in [1, 2). The checks then see
// the same numbers whatever the common scale typed (a polynomial near 1e-300 no longer
// underflows in them, one beyond 2^500 is evaluated at all), and so give the same verdict.
std::vector<double> as_checked(std::vector<double> a);

struct RootVerdict {
    std::vector<RootLine> lines;
    bool warn = false;
};

// found: the lines of the search one at a time; typed: as_checked of the polynomial they
// were found for; warn: whether the warning is due already (roots moved by far ones dropped).
// The warning stays off where no root is printed at all: the line that the rest were not
// found says it all.
RootVerdict check_roots(std::vector<RootLine> found, const std::vector<double>& typed,
                        bool warn);

// Whether a number the lines print reads 0.0000 or -0.0000.
bool some_print_as_zero(const std::vector<RootLine>& lines);

// Where a printed value is a zero whose sign the search, the polish or the second method
// turned, the sign stays as the method alone (stated) prints it: line by line, where both
// give the same kinds of lines.
void keep_signs_of_zeros(std::vector<RootLine>& lines, const std::vector<RootLine>& stated);
