// Exact entries of the power of an integer matrix, by residues modulo small primes formed
// through the product kernel.
#pragma once

#include <vector>

#include "linalg/check/entry_verdicts.h"
#include "linalg/matrix.h"

// The entries of m^k (m n x n, its numbers integers below 2^53 in magnitude, k >= 1) at the
// places of `entries`, exactly, into values (one per entry); false where they may not fit in
// 100 bits or their work would exceed `work` multiply-adds (values then unset).
bool exact_power_entries(const Matrix& m, int n, int k, const std::vector<Doubtful>& entries,
                         double work, std::vector<__int128>& values);

// The multiply-adds exact_power_entries takes for `rows` distinct rows.
double exact_power_work(double n, int k, double rows, int primes);
