// What the product's and the power's checks share: which doubles are exactly the decimals
// typed for them, a row's or a column's part of an entry's bound, whether a printed entry is
// vouched for by its bound, and what the exact values of the entries left in doubt say of the
// printed ones.
//
// An entry printed with d decimals is vouched for where no rounding boundary of its printed
// decimals lies within its bound (beyond a double's precision: within a quarter unit of the
// ninth significant digit). An entry judged from its exact value is right where its text is
// the exact value correctly rounded (on an exact tie either neighbour); otherwise that rounding
// is shown in its place, or, beyond a double's range, an infinity of its sign and a line with
// the value.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "linalg/check/decimal.h"
#include "linalg/check/product_check.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/matrix.h"

// The lowest set bit's exponent of x != 0 (finite).
int lowest_bit(double x);

// Whether x is exactly the decimal that was typed for it: its own decimal expansion has at
// most 15 significant digits (and so is the shortest that reads back as x).
bool exactly_typed(double x);

// A row's (or column's) part of the bound: its 2-norm (NaN where a term is not finite or too
// large or small for the sum of squares), its lowest bit and whether it is as typed.
struct LineBound {
    double norm = 0;
    int low = 1 << 20;
    bool typed = true;
    bool finite = true;  // no typed infinity or NaN, which nothing exact can be held to
    // Takes the line's next number v, its square into squares.
    void take(double v, double& squares) {
        squares += v * v;
        if (v != 0) {
            low = std::min(low, std::isfinite(v) ? lowest_bit(v) : -(1 << 20));
            typed = typed && exactly_typed(v);
        }
        finite = finite && std::isfinite(v);
    }
    // The norm from the sum of the n squares; sums beyond 2^+-900 are left to the exact path.
    void finish(double squares, int n) {
        norm = !(squares < 0x1p900) || (squares != 0 && squares < 0x1p-900)
                   ? NAN
                   : std::sqrt(squares * (1 + (n + 4) * kUnit)) * (1 + 2 * kUnit);
    }
};

// The part of the bound of the line of n numbers at(0) ... at(n-1).

template <class At>
LineBound line_of(int n, At at) {
    LineBound l;
    double squares = 0;
    for (int k = 0; k < n; ++k) l.take(at(k), squares);
    l.finish(squares, n);
    return l;
}

// Whether x printed with `decimals` is right wherever within err of it the exact value lies.
bool vouched(double x, double err, int decimals);

// The warning lines for entries replaced, beyond range and left in doubt.
struct EntryTally {
    int replaced = 0, in_doubt = 0, beyond = 0;
    int beyond_i = 0, beyond_j = 0;
    std::string beyond_value;
    std::string lines() const;
};

// An entry the bound leaves in doubt.
struct Doubtful {
    int i, j;
    double err;  // the bound on |R[i][j] - exact| (NaN where there is none)
};

// Applies what the exact values (one per entry in doubt) say to the report.
// settled, where given, marks the entries already found right (their exact value unmade).
void apply_exact(ProductReport& report, EntryTally& tally, const Matrix& r,
                 const std::vector<Doubtful>& entries, const std::vector<Decimal>& exact,
                 int decimals, const std::vector<char>* settled = nullptr);
