#pragma once

#include "linalg/matrix.h"

// A (ra x ca) times B (rb x cb). The result, ra x cb, is made first. When ca == rb the
// product is computed, printed under its heading with "%lf  " and the console pauses; on a
// size mismatch only the error text is printed and the (zero) result is returned at once.
Matrix matrix_product(const Matrix& a, int ra, int ca, const Matrix& b, int rb, int cb);
