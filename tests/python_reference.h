// Reference values computed by the system's /usr/bin/python3 (with numpy and mpmath).
#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs `script` with `input` on its standard input; the lines it prints. Empty when the
// interpreter is missing or the script fails.
std::optional<std::vector<std::string>> python_lines(const std::string& script,
                                                     const std::string& input);

// Python defining det_exact(a) (Fraction) and solve_exact(a, b) (the rows of A^-1 B, None
// where A is singular) by elimination over fractions, for the scripts that judge results.
extern const char kPythonExactAlgebra[];
