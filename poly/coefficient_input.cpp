/*
 * Keeps asking for a number until a finite one arrives, with no limit on attempts.
 */
#include "poly/coefficient_input.h"

#include <cmath>

#include "console/console.h"

const char* const kNotFinite = "亲，系数不能是inf、nan或超出范围的数，请重新输入：";

double read_coefficient() {
    for (;;) {
        double v = read_double();
        if (std::isfinite(v)) return v;
        // Otherwise whatever is left on the refused line would answer the new prompt.
        flush_input();
        print_text(kNotFinite);
    }
}
