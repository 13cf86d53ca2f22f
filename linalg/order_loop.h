// Asking a matrix screen's order (or a matrix's width): never more than memory holds
// (console/size_entry.h), and the loop of the screens that ask again after every result.
#pragma once

#include "console/console.h"
#include "console/size_entry.h"

// A size whose need(n) doubles fit, then body(n); a size whose body finds no memory all the
// same is refused and read again. Returns the size body ran with.
template <class Need, class Body>
int run_for_order(Need need, Body body) {
    return run_for_size([&need] { return read_size_that_fits(need); }, body);
}

// Pass after pass: a clear, prompt, an order from read (refused by refuse where its pass finds
// no memory), then body(n) and after its result a pause and a clear; the order 0 ends the
// screen with its exit text and a pause.
template <class Read, class Body>
void order_loop(const char* prompt, Read read, Body body, void (*refuse)() = say_too_large) {
    clear_screen();
    flush_input();
    for (;;) {
        clear_screen();
        flush_input();
        print_text(prompt);
        int n = run_for_size(read, [&body](int n) {
            if (n == 0) return;
            body(n);
            pause_screen();
            clear_screen();
        }, refuse);
        if (n == 0) {
            print_text("欢迎使用，按任意键结束\n");
            pause_screen();
            return;
        }
    }
}
