/*
 * Decides whether a charset name belongs to the GB family by comparing it, whatever its ASCII
 * case, with five whole names; null matches none.
 */
#include "platform/charset.h"

namespace {

// ASCII letters compared without case, as charset names are.
bool same_name(const char* a, const char* b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // Equal only when both have ended, so "GB" does not match "GBK".
    return *a == *b;
}

}  // namespace

bool is_gb_charset(const char* name) {
    if (!name) return false;
    for (const char* gb : {"GB18030", "GBK", "GB2312", "EUC-CN", "CP936"})
        if (same_name(name, gb)) return true;
    return false;
}
