// Whether each printed entry of a matrix product is right to its printed digits for the
// numbers as typed; where not, the right value or a warning.
#pragma once

#include <string>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/matrix.h"

// What a product screen prints for a product: where `replaced`, `shown` (the stated matrix
// with the wrong entries set to their right values) in place of the stated one; then the
// warning lines ("" where every printed entry is the stated one and right).
struct ProductReport {
    bool replaced = false;
    Matrix shown;
    std::string warning;
};

// r: A (ra x ca) times B (ca x cb) in the stated order, printed with `decimals` decimals.
// typed_a, typed_b, where given, are A's and B's numbers as typed (row-major, as the readers
// keep them); without them each number is taken as its double's shortest decimal.
ProductReport check_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                            const Matrix& r, int decimals,
                            const std::vector<TypedDecimal>* typed_a = nullptr,
                            const std::vector<TypedDecimal>* typed_b = nullptr);
