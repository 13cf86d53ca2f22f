// Whether each printed entry of a matrix power, the steps' too, is right to its printed
// digits for the numbers as typed; where not, the right value or a warning.
#pragma once

#include <memory>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/check/product_check.h"
#include "linalg/matrix.h"

// Doubles the power's check makes beside the power itself at order n: |A|, the error bound
// E, and the two matrices of the product that carries E to the next power.
inline double power_check_doubles(double n) { return 4 * n * n; }

// The power screen's running power P = A^k (P = A at first), with a bound on its error
// against the exact power of A as typed carried from each product to the next.
class PowerCheck {
public:
    // typed, where given, is A's numbers as typed (row-major; kept until the check ends).
    PowerCheck(const Matrix& a, int n, const std::vector<TypedDecimal>* typed = nullptr);
    ~PowerCheck();
    // After next = A previous (the stated product): what to print for next, A^(k+1).
    ProductReport step(const Matrix& previous, const Matrix& next, int decimals);
    // What to print for p, the current power, with `decimals` decimals.
    ProductReport show(const Matrix& p, int decimals);

private:
    struct State;
    std::unique_ptr<State> s_;
};
