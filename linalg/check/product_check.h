// Whether each printed entry of a matrix product, or of a matrix power, is right to its
// printed digits for the numbers as typed; where not, the right value or a warning.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
ProductReport check_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                            const Matrix& r, int decimals);

// Doubles the power's check makes beside the power itself at order n: |A|, the error bound
// E, and the two matrices of the product that carries E to the next power.
inline double power_check_doubles(double n) { return 4 * n * n; }

// The power screen's running power P = A^k (P = A at first), with a bound on its error
// against the exact power of A as typed carried from each product to the next.
class PowerCheck {
public:
    PowerCheck(const Matrix& a, int n);
    ~PowerCheck();
    // After next = A previous (the stated product): what to print for next, A^(k+1).
    ProductReport step(const Matrix& previous, const Matrix& next, int decimals);
    // What to print for p, the current power, with `decimals` decimals.
    ProductReport show(const Matrix& p, int decimals);

private:
    struct State;
    std::unique_ptr<State> s_;
};
