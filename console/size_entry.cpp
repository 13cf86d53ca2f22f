#include "console/size_entry.h"

#include "console/console.h"

const char* const kNegativeSize = "亲，这里不能是负数，请重新输入：";
const char* const kTooLarge = "亲，这么大的数据内存放不下，请重新输入：";

namespace {

// Bytes; main sets the system's budget at start, tests and the fuzzer their own.
constexpr double kDefaultMemoryBudget = 1e9;
double memory_budget = kDefaultMemoryBudget;

}  // namespace

int read_size() {
    for (;;) {
        int n = read_int();
        if (n >= 0) return n;
        flush_input();
        print_text(kNegativeSize);
    }
}

void set_memory_budget(double bytes) { memory_budget = bytes < 0 ? kDefaultMemoryBudget : bytes; }

bool fits_in_memory(double doubles) {
    return doubles >= 0 && doubles * sizeof(double) <= memory_budget;
}

void say_too_large() {
    flush_input();
    print_text(kTooLarge);
}
