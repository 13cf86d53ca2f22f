/*
 * Tells whether the user's display language is Chinese, and converts UTF-8 text to the code page
 * of standard output.
 */
#include "platform/language.h"

#include <windows.h>

bool user_reads_chinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

std::string for_standard_output(std::string_view utf8) {
    DWORD mode;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // GetConsoleMode fails on a redirected output, which then gets the ANSI code page.
    UINT cp = GetConsoleMode(out, &mode) ? GetConsoleOutputCP() : GetACP();
    // MultiByteToWideChar fails on a length of 0, so empty text leaves here.
    if (cp == CP_UTF8 || utf8.empty()) return std::string(utf8);
    int wn = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(wn), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wn);
    int n = WideCharToMultiByte(cp, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), wn, s.data(), n, nullptr, nullptr);
    return s;
}
