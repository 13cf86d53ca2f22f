#pragma once

#include <vector>

#include "console/typed_decimal.h"
#include "linalg/check/power_check.h"
#include "linalg/matrix.h"

// A (ra x ca) times B (rb x cb). The result, ra x cb, is made first. When ca == rb the
// product is computed, printed under its heading with "%lf  " and the console pauses; on a
// size mismatch only the error text is printed and the (zero) result is returned at once.
// Entries the stated sum gets wrong in their printed digits are printed right, with a line:
// for A's and B's numbers as typed where typed_a, typed_b hold them (check_product).
Matrix matrix_product(const Matrix& a, int ra, int ca, const Matrix& b, int rb, int cb,
                      const std::vector<TypedDecimal>* typed_a = nullptr,
                      const std::vector<TypedDecimal>* typed_b = nullptr);

// The power screen's product A P (both n x n), shown as matrix_product shows it, each entry
// held to the exact power of A that P follows (check).
Matrix matrix_power_step(const Matrix& a, int n, const Matrix& p, PowerCheck& check);
