#include "linalg/matrix_io.h"

#include <string>

#include "app/console.h"

void read_matrix(Matrix& m, int rows, int cols) {
    for (int i = 0; i < rows; ++i) {
        double* r = m[i];
        for (int j = 0; j < cols; ++j) r[j] = read_double();
    }
}

void print_matrix(const Matrix& m, int rows, int cols, int decimals, std::string_view sep) {
    std::string text;
    for (int i = 0; i < rows; ++i) {
        const double* r = m[i];
        for (int j = 0; j < cols; ++j) {
            append_fixed(text, r[j], decimals);
            text.append(sep);
        }
        text.push_back('\n');
        if (text.size() >= 1 << 16) {
            print_text(text);
            text.clear();
        }
    }
    print_text(text);
}
