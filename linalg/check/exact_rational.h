// Exact determinants and solutions of small matrices as typed, by multimodular elimination.
//
// Every typed number is a rational: a decimal d 10^e (or, typed in another form, the double
// read, odd 2^e). Row i of [A | B] is multiplied by 2^-a_i 5^-b_i, the least powers that make
// each of its entries an integer, which leaves x = A^-1 B as it was and multiplies det A by
// 2^-sum a_i 5^-sum b_i. For the integer matrices A', B':
//
//   d = det A'                     |d| <= H = prod_i |A'_i|            (Hadamard, by rows)
//   Y = d A'^-1 B' = adj(A') B'    |Y_kj| <= prod_i sqrt(|A'_i|^2 + max_j B'_ij^2)
//
// since Y_kj is, by Cramer's rule, det A' with column k replaced by column j of B', whose rows
// are no longer than those bounds. d and every Y_kj are integers, so their residues modulo
// primes p_1 ... p_t whose product exceeds twice the bound give them exactly (Chinese
// remainders, Garner's mixed radix, the symmetric residue): no rational reconstruction and no
// guess. Modulo each prime (the largest below 2^62, in Montgomery form) Gaussian elimination
// with any non-zero pivot gives d mod p, and where d mod p != 0, X mod p and Y = d X mod p. A
// prime dividing d gives d's residue (0) but not Y's: more primes are taken until the primes
// that do not divide d alone exceed Y's bound. d = 0 (A singular) when its residue is 0 for
// primes whose product exceeds 2H. Then x = Y / d exactly.
#pragma once

#include <optional>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "console/typed_decimal.h"
#include "linalg/check/exact_order.h"

using BigInt = boost::multiprecision::cpp_int;

// num / den, den > 0.
struct ExactRational {
    BigInt num;
    BigInt den{1};
};

// det A of the n x n matrix a (row-major, as typed). Empty where the integers would be too
// long to be worth it (entries with hundreds of digits, or exponents far apart) or an entry
// is not finite.
std::optional<ExactRational> exact_determinant(const std::vector<TypedDecimal>& a, int n);

// A^-1 B for a (n x n) and b (n x m), as typed: X = num / den entry by entry, or singular.
struct ExactSolution {
    bool singular = false;
    BigInt den;                // > 0
    std::vector<BigInt> num;   // n x m, row-major
};
std::optional<ExactSolution> exact_solution(const std::vector<TypedDecimal>& a, int n,
                                            const std::vector<TypedDecimal>& b, int m);

// The identity of order n, as if typed.
std::vector<TypedDecimal> typed_identity(int n);

// A double's exact value as a rational (finite x).
ExactRational exact_of(double x);
