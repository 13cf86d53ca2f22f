// Sizes typed by the user (orders, counts, lengths, degrees): never more than memory holds.
// A size is refused, and read again at once, when what its screen makes for it would not fit
// in the memory budget (before anything is made), and when making it failed all the same.
//
// need(n) is the number of doubles everything a screen makes for the size n takes together;
// HUGE_VAL for a size the screen cannot take at all (one whose counts leave int's range).
#pragma once

#include "console/console.h"

// A count from read (read_size unless told: never negative) whose need fits; a larger one is
// refused by refuse (say_too_large unless told) and read again.
template <class Need, class Read = int (*)()>
int read_size_that_fits(Need need, Read read = read_size, void (*refuse)() = say_too_large) {
    for (;;) {
        int n = read();
        if (fits_in_memory(need(static_cast<double>(n)))) return n;
        refuse();
    }
}

// Two sizes typed together ("%d%d"), the rest of their line dropped afterwards. When either
// is negative, or need(a, b) doubles would not fit, both are read again.
template <class Need>
void read_size_pair_that_fits(int& a, int& b, Need need) {
    for (;;) {
        read_int_pair(a, b);
        if (a < 0 || b < 0) {
            flush_input();
            print_text(kNegativeSize);
        } else if (!fits_in_memory(need(static_cast<double>(a), static_cast<double>(b)))) {
            say_too_large();
        } else {
            flush_input();
            return;
        }
    }
}

// A size from read, then body(n), the part of the screen that makes and uses what the size
// calls for; when an allocation in it fails all the same (run_within_memory), the size is
// refused by refuse and read again. Returns the size body ran with.
template <class Read, class Body>
int run_for_size(Read read, Body body, void (*refuse)() = say_too_large) {
    for (;;) {
        int n = read();
        if (run_within_memory([&body, n] { body(n); })) return n;
        refuse();
    }
}
