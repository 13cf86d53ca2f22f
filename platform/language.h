// The language the user reads: Chinese where the locale (LC_ALL, LC_MESSAGES, LANG: the first
// set) is zh_*, or on Windows where the user's interface language is Chinese; the help is
// then given in Chinese.
#pragma once

#include <string>
#include <string_view>

bool user_reads_chinese();

// UTF-8 text as standard output takes it: converted to a GB charset where the locale's is one
// (Linux) or to the console's code page (Windows).
std::string for_standard_output(std::string_view utf8);
