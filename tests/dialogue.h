// Driving numkit in-process: typed input in, transcript out, with <clear>, <pause>,
// <wait N> and <colour> markers where the console would clear, pause, wait or colour.
#pragma once

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/memory_console.h"

// One screen (or sub-menu) run with the given input until it returns or the input ends.
template <class Fn>
std::string dialogue(const std::string& input, Fn screen) {
    return run_with_input(input, screen);
}

// The whole program: introduction, menu passes, farewell.
inline std::string session(const std::string& input) {
    return run_with_input(input, main_menu_session);
}

// What the introduction prints.
std::string intro_text();
// One menu pass: flush, clear, the menu with its waits, the signature and the prompt.
std::string menu_pass();
// The farewell.
std::string farewell_text();
// What the matrix and convolution sub-menus draw each time.
std::string matrix_menu_text();
std::string convolution_menu_text();

// Numbers as a user would type them, each exactly (17 significant digits) and followed by a
// space.
std::string typed_numbers(const std::vector<double>& v);
