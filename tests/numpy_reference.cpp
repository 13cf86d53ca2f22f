#include "tests/numpy_reference.h"

#ifdef _WIN32
// Under wine no Linux program can be started: the Linux suite makes these comparisons.
std::optional<std::vector<double>> numpy_eval(const std::string&, const std::vector<const Matrix*>&) {
    return std::nullopt;
}
#else
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const char kPython[] = "/usr/bin/python3";

const char kRunner[] = R"(import sys
import numpy as np
names = "abcdefgh"
env = {"np": np}
with open(sys.argv[1]) as f:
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

std::string temp_path(const char* stem) {
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/numkit_%s_%d_XXXXXX", stem, static_cast<int>(getpid()));
    int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    return name;
}

}  // namespace

std::optional<std::vector<double>> numpy_eval(const std::string& code,
                                              const std::vector<const Matrix*>& inputs) {
    if (access(kPython, X_OK) != 0) return std::nullopt;
    std::string script = temp_path("script");
    std::string data = temp_path("data");
    if (script.empty() || data.empty()) return std::nullopt;
    std::ofstream(script) << kRunner;
    {
        std::ofstream out(data);
        out << inputs.size() << "\n";
        char buf[40];
        for (const Matrix* m : inputs) {
            out << m->rows << " " << m->cols << "\n";
            for (int i = 0; i < m->rows; ++i)
                for (int j = 0; j < m->cols; ++j) {
                    std::snprintf(buf, sizeof buf, "%.17g\n", (*m)[i][j]);
                    out << buf;
                }
        }
        out << code << "\n";
    }
    std::string command = std::string(kPython) + " " + script + " " + data + " 2>/dev/null";
    std::optional<std::vector<double>> result;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::vector<double> values;
        char line[128];
        while (std::fgets(line, sizeof line, p)) values.push_back(std::strtod(line, nullptr));
        if (pclose(p) == 0) result = std::move(values);
    }
    std::remove(script.c_str());
    std::remove(data.c_str());
    return result;
}
#endif
