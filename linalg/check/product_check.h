// Whether each printed entry of a matrix product is right to its printed digits for the
// numbers as typed; where not, the right value or a warning.
#pragma once

#include <string>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/matrix.h"

// What a product screen prints for a product: where `replaced`, the stated matrix with the
// entries of `shown` (the wrong ones, at their right values) in place of the stated ones;
// then the warning lines ("" where every printed entry is the stated one and right). Only the
// entries that differ are kept: no second matrix of the product's size.
struct ProductReport {
    struct Entry {
        int i, j;
        double value;
    };
    bool replaced = false;
    std::vector<Entry> shown;
    std::string warning;
    // Entries the a priori bound left in doubt (settled exactly after): few on plain input.
    std::size_t doubtful = 0;
};

// While it lives, m (the stated matrix a report is of) holds the entries to print in place of
// the stated ones; the stated ones are back when it ends.
class ShownEntries {
public:
    ShownEntries(Matrix& m, const ProductReport& report);
    ~ShownEntries();
    ShownEntries(const ShownEntries&) = delete;
    ShownEntries& operator=(const ShownEntries&) = delete;

private:
    Matrix& m_;
    const ProductReport& report_;
    std::vector<double> stated_;
};

// r: A (ra x ca) times B (ca x cb) in the stated order, printed with `decimals` decimals.
// typed_a, typed_b, where given, are A's and B's numbers as typed (row-major, as the readers
// keep them); without them each number is taken as its double's shortest decimal.
ProductReport check_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                            const Matrix& r, int decimals,
                            const std::vector<TypedDecimal>* typed_a = nullptr,
                            const std::vector<TypedDecimal>* typed_b = nullptr);
