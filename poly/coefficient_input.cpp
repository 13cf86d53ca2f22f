/*
 * Reads a polynomial's degree and its coefficients, highest power first, asking again when the
 * answer leaves no unknown.
 */
#include "poly/coefficient_input.h"

#include "console/number_entry.h"
#include "console/size_entry.h"

const char* const kDegreeAtLeastOne = "亲，方程的最高次数至少是1，请重新输入：";
std::string no_unknown_left(int count) {
    return "亲，最高次项系数不能是0：这样方程只剩一个不为0的常数，没有解。请重新输入" +
           std::to_string(count) + "个系数：";
}

void read_coefficient_list(double* c, int count) { read_number_list(c, count); }

int read_root_degree() {
    for (;;) {
        int n = read_size();
        if (n != 0) return n;
        flush_input();
        print_text(kDegreeAtLeastOne);
    }
}

void read_root_coefficients(double* c, int degree) {
    for (;;) {
        read_coefficient_list(c, degree + 1);
        int zeros = 0;
        while (zeros < degree && c[zeros] == 0.0) ++zeros;
        // At degree 2, 0 0 5 stops with zeros = 2 and is refused; 0 3 5 passes, and so does 0 0 0,
        // which any x solves.
        if (zeros < degree || c[degree] == 0.0) return;
        flush_input();
        print_text(no_unknown_left(degree + 1));
    }
}
