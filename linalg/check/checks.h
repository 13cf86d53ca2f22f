// The checks of what the elimination without row exchanges printed, and the careful
// computation of the same quantity where it may be wrong.
//
// The elimination takes its pivots in order, however small; where one is small against the
// entries, digits are lost. Afterwards a cheap sign (the growth of the eliminated entries
// against the typed ones, a diagonal product out of range, a singular verdict) decides whether
// the careful computation runs; at small orders it always runs, as it costs less than reading
// the matrix. The careful computation is Gaussian elimination with partial pivoting, in
// double-double at small orders (dd_lu.h) and with the fast kernels at large ones
// (pivoted_lu.h), with the determinant kept as a mantissa and a binary exponent (scaled.h), and
// a 1-norm condition estimate (Hager, Higham) on its factors. Right means: the printed
// decimals of the exact value of the typed doubles, or nine significant digits where those
// decimals lie beyond a double's precision (console/printed_digits.h). A careful result is
// trusted where its error bound leaves its printed digits right: above kSmallOrder bounds that
// hold for every input (determinant_bound.h, solution_bound.h), the refinement of
// pivoted_lu.h for the careful solution. Where
// its result, printed, differs from the stated one, the careful result is printed instead,
// with one warning line (warnings.h); where no double computation can be trusted to the
// printed digits, the line says so.
#pragma once

#include <string>

#include "linalg/check/matrix_scans.h"
#include "linalg/matrix.h"

// The decimals the determinant screen prints ("%.6f") and its check judges.
constexpr int kDeterminantDecimals = 6;
// The decimals of the solver's [I | X] ("%.10f"), the inverse's and A^-1 B's.
constexpr int kSolutionDecimals = 10;

// Orders up to this always get the double-double computation: it costs less than reading
// and echoing the matrix. Beyond it the careful path runs on the cheap sign only.
constexpr int kSmallOrder = 64;
// The growth of the stated elimination beyond which it may have lost digits that matter.
constexpr double kGrowthLimit = 1e3;

// What the determinant screen prints: the value and one warning line or nothing.
struct CheckedValue {
    double value = 0;
    std::string warning;
};

// typed: what was kept before the elimination, used up here; eliminated: the matrix after
// determinant_by_elimination, which returned `stated` and said whether it exchanged rows;
// its factors are made from it in place.
CheckedValue check_determinant(KeptMatrix& typed, Matrix& eliminated, int n, double stated,
                               bool exchanged);

// What the solver prints: the singular message or [I | X] (the stated matrix, or `result`
// when replaced), then one warning line or nothing.
struct CheckedSolution {
    bool singular = false;
    bool replaced = false;
    Matrix result;
    std::string warning;
};

// What the stated reduction of [A | B] (gauss_jordan) produced.
struct StatedReduction {
    const Matrix& reduced;  // [I | X] where it found A regular (otherwise not read)
    bool regular;           // false: it called A singular
    double largest_u;       // the largest |entry| of U after its forward elimination
    double identity_off = -1;  // the largest |reduced[i][k] - (i == k)|, k < n, as its last
                               // pass found it (NaN for a NaN); negative: not found
};

// What the reader found of the typed A and B: their largest |entry|, NaN where one is a NaN
// or infinite.
struct TypedLargest {
    double a;
    double b;
};
TypedLargest find_largest(const Matrix& a, int n, const Matrix& b, int m);

// a (n x n), b (n x m) as typed. A result of a large order that shows no
// growth is checked by its residual (solution_bound.h).
CheckedSolution check_solution(const Matrix& a, int n, const Matrix& b, int m,
                               const StatedReduction& stated, const TypedLargest& largest);

// Doubles check_solution makes at order n beside what the solver holds (in double, for sizes
// checked before anything is made): at large orders A without its diagonal and two blocks of
// columns, for the residual through the product kernel.
double solution_check_doubles(double n);
