// Independent reference values from numpy (the system /usr/bin/python3 with python3-numpy).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "linalg/matrix.h"

// Runs `code` with the given matrices bound to the numpy arrays a, b, c, ... in order; the
// code assigns the result to `out`, which comes back flattened in row order. Empty when
// numpy cannot be run.
std::optional<std::vector<double>> numpy_eval(const std::string& code,
                                              const std::vector<const Matrix*>& inputs);
