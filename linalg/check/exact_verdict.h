// The determinant's and the solver's printed results decided exactly, for orders up to
// kExactOrder, against the numbers as typed.
//
// The stated result's bytes stay wherever they are the correctly rounded exact value (on an
// exact tie either neighbour is right; a sign before nothing but zeros is no digit; where the
// decimals lie beyond a double's precision, within a quarter unit of the ninth significant
// digit, as every check holds such numbers). Elsewhere the exact text is printed, with one
// line saying the stated result was replaced and why. A matrix singular as typed is called
// singular. Undecided (too long integers, an entry out of a double's range, a result beyond
// it): the double checks decide.
#pragma once

#include <string>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/matrix.h"

// The determinant screen's value line: text in place of the value, then lines.
struct ExactValue {
    bool decided = false;
    std::string text;
    std::string lines;
};

// typed: the n x n matrix as typed; stated: what the elimination without exchanges returned;
// eliminated: the matrix it left; largest: the largest |entry| typed (for the growth).
ExactValue exact_determinant_check(const std::vector<TypedDecimal>& typed, int n, double stated,
                                   const Matrix& eliminated, double largest);

// The solver's result: singular (its message, then lines), or the reduced [I | X]: the stated
// matrix as printed where keep_stated (every entry right), otherwise the exact one in rows;
// then lines.
struct ExactReduced {
    bool decided = false;
    bool singular = false;
    bool keep_stated = false;
    std::string rows;
    std::string lines;
};

// a (n x n) and b (n x m) as typed; stated: the reduced [I | X], or nullptr where the stated
// elimination called A singular; small_pivot: whether its growth showed a small pivot.
ExactReduced exact_solution_check(const std::vector<TypedDecimal>& a, int n,
                                  const std::vector<TypedDecimal>& b, int m, const Matrix* stated,
                                  bool small_pivot);

// Whether an elimination whose upper factor reached largest_u from entries up to largest_a
// met a small pivot.
bool small_pivot_growth(double largest_u, double largest_a);
