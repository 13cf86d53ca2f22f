// Reference values from the system's /usr/bin/python3 (numpy, mpmath) for the in-process tests.
#include "tests/python_reference.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

// Runs Python scripts through temporary files and a shell pipe, and holds exact elimination code
// for scripts to include. The entries must be Fractions, since / on plain ints would give rounded
// floats. With no rounding, the first nonzero pivot is good enough, and each row swap flips the
// determinant's sign: [[0, 2], [3, 4]] swaps to pivots 3 and 2, giving -6.
const char kPythonExactAlgebra[] = R"(
from fractions import Fraction

def det_exact(a):
    n = len(a); a = [r[:] for r in a]; d = Fraction(1)
    for i in range(n):
        p = next((j for j in range(i, n) if a[j][i] != 0), None)
        if p is None: return Fraction(0)
        if p != i: a[i], a[p] = a[p], a[i]; d = -d
        d *= a[i][i]
        for j in range(i + 1, n):
            f = a[j][i] / a[i][i]
            if f: a[j] = [x - f * y for x, y in zip(a[j], a[i])]
    return d

def solve_exact(a, b):
    n = len(a); c = [a[i][:] + b[i][:] for i in range(n)]
    for i in range(n):
        p = next((j for j in range(i, n) if c[j][i] != 0), None)
        if p is None: return None
        c[i], c[p] = c[p], c[i]
        piv = c[i][i]; c[i] = [x / piv for x in c[i]]
        for j in range(n):
            if j != i and c[j][i]:
                f = c[j][i]; c[j] = [x - f * y for x, y in zip(c[j], c[i])]
    return [r[n:] for r in c]
)";

namespace {

const char kPython[] = "/usr/bin/python3";

// mkstemp fills in the X's and creates the file, so the name is already taken when it is returned;
// the caller removes it. An empty string means failure.
std::string temp_path(const char* stem) {
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/numkit_%s_%d_XXXXXX", stem, static_cast<int>(getpid()));
    int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    return name;
}

}  // namespace

std::optional<std::vector<std::string>> python_lines(const std::string& script,
                                                     const std::string& input) {
    if (access(kPython, X_OK) != 0) return std::nullopt;
    std::string code = temp_path("py");
    std::string data = temp_path("in");
    if (code.empty() || data.empty()) return std::nullopt;
    // Each unnamed stream closes at the end of its statement, so both files are complete before
    // the interpreter opens them.
    std::ofstream(code) << script;
    std::ofstream(data) << input;
    std::string command = std::string(kPython) + " " + code + " < " + data + " 2>/dev/null";
    std::optional<std::vector<std::string>> result;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::vector<std::string> lines;
        std::string line;
        // ch is an int so that a 0xFF byte stays distinct from EOF.
        for (int ch; (ch = std::fgetc(p)) != EOF;) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(ch);
            }
        }
        // pclose waits for the exit status, and output from a failed script is dropped. A script
        // that succeeds but prints nothing gives an empty vector, not nullopt.
        if (pclose(p) == 0) result = std::move(lines);
    }
    std::remove(code.c_str());
    std::remove(data.c_str());
    return result;
}
