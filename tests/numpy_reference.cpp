// numpy's answers for the in-process tests, from the system's /usr/bin/python3.
#include "tests/numpy_reference.h"

#ifdef _WIN32
// Under wine no Linux program can be started: the Linux suite makes these comparisons.
std::optional<std::vector<double>> numpy_eval(const std::string&, const std::vector<const Matrix*>&) {
    return std::nullopt;
}
#else
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/python_reference.h"

namespace {

// The matrices, then the code, on its standard input.
const char kRunner[] = R"(import sys
import numpy as np
names = "abcdefgh"
env = {"np": np}
f = sys.stdin
count = int(f.readline())
for i in range(count):
    rows, cols = map(int, f.readline().split())
    values = [float(f.readline()) for _ in range(rows * cols)]
    env[names[i]] = np.array(values, dtype=np.float64).reshape(rows, cols)
code = f.read()
exec(code, env)
for v in np.asarray(env["out"], dtype=np.float64).ravel():
    print(repr(float(v)))
)";

}  // namespace

std::optional<std::vector<double>> numpy_eval(const std::string& code,
                                              const std::vector<const Matrix*>& inputs) {
    std::ostringstream data;
    data << inputs.size() << "\n";
    char buf[40];
    for (const Matrix* m : inputs) {
        data << m->rows << " " << m->cols << "\n";
        for (int i = 0; i < m->rows; ++i)
            for (int j = 0; j < m->cols; ++j) {
                std::snprintf(buf, sizeof buf, "%.17g\n", (*m)[i][j]);
                data << buf;
            }
    }
    data << code << "\n";
    std::optional<std::vector<std::string>> lines = python_lines(kRunner, data.str());
    if (!lines) return std::nullopt;
    std::vector<double> values;
    // The script prints each value with repr, whose digits strtod turns back into the same double.
    for (const std::string& line : *lines) values.push_back(std::strtod(line.c_str(), nullptr));
    return values;
}
#endif
