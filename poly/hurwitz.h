// Stability by the Hurwitz criterion: a polynomial a[0] s^n + ... + a[n] with a[0] > 0 has
// all its roots in the left half-plane exactly when the leading principal minors D1 ... Dn
// of its Hurwitz matrix are all positive.
#pragma once

#include <vector>

#include "linalg/matrix.h"

// The decimals the minors Dk are printed with ("%.2f") and their check judges.
constexpr int kMinorDecimals = 2;

// Main menu item 5: stability by the Hurwitz criterion.
void hurwitz_screen();

// The n x n Hurwitz matrix of a (n+1 coefficients, highest power first):
// H[i][j] = a[2j + 1 - i] where 0 <= 2j + 1 - i <= n, else 0.
Matrix hurwitz_matrix(const double* a, int n);

// A new k x k matrix holding the top-left k x k block of m.
Matrix copy_leading_minor(const Matrix& m, int k);

// d[k-1] = Dk, the determinant of the top-left k x k block of h (order n), for k = 1 ... n,
// each with the bits determinant_by_elimination gives for a copy of that block. Returns how
// many of them came from the one elimination of the whole matrix; the rest were eliminated
// block by block because a zero pivot made the whole elimination exchange rows.
int hurwitz_minors(const Matrix& h, int n, double* d);

// A leading minor known to lie within error of value + low (see hurwitz_bounds.cpp), or not
// known at all: value is the nearest double, low what it leaves. sign is that of the exact
// minor, 0 where it is exactly 0; beyond_range where its modulus exceeds the largest double
// (value is then an infinity).
struct MinorBound {
    bool known = false;
    int sign = 0;
    double value = 0, low = 0, error = 0;
    bool beyond_range = false;
};
// The minors D1 ... Dn of h with bounds, by the screen's own elimination in double (careful =
// false), or the same in double-double.
std::vector<MinorBound> hurwitz_minor_bounds(const Matrix& h, int n, bool careful);

// What the screen prints for the minors d (from hurwitz_minors) of h: each Dk, right to its
// printed digits where that can be vouched for, the verdict line, and a warning line (""
// when everything printed is the stated method's and right).
struct HurwitzReport {
    std::vector<double> shown;
    bool stable = false;
    const char* verdict = "";
    const char* warning = "";
};
HurwitzReport check_hurwitz(const double* a, const Matrix& h, int n, const double* d);

// The minors D1 ... Dn of the Hurwitz matrix of a exactly (sign, and value within 2^-90 or so
// of it): false, with nothing done, where that would take more than budget residue steps.
bool hurwitz_minors_exact(const double* a, int n, std::vector<MinorBound>& out, double budget);
