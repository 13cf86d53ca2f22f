// Reference values from the system's /usr/bin/python3 (numpy, mpmath) for the in-process tests.
#include "tests/python_reference.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

const char kPython[] = "/usr/bin/python3";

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
    std::ofstream(code) << script;
    std::ofstream(data) << input;
    std::string command = std::string(kPython) + " " + code + " < " + data + " 2>/dev/null";
    std::optional<std::vector<std::string>> result;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::vector<std::string> lines;
        std::string line;
        for (int ch; (ch = std::fgetc(p)) != EOF;) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(ch);
            }
        }
        if (pclose(p) == 0) result = std::move(lines);
    }
    std::remove(code.c_str());
    std::remove(data.c_str());
    return result;
}
