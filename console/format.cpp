// print's conversions: numkit spells the non-finite numbers itself and prints "%.Nf" with
// its own exact digits (console/fixed.cpp), so both come out the same on every system; the C
// library does the rest.
#include "console/format.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"

// The text of an infinity or NaN, as glibc's printf spells it, on every system ("-nan" for a
// NaN with its sign bit set: Windows' C runtime would say "nan"), padded to width.
void append_non_finite(std::string& out, double value, bool upper, char sign_flag, int width,
                       bool left) {
    std::string text;
    // signbit reads the sign bit itself, since a NaN compares false with everything and value < 0
    // would miss "-nan". A negative value ignores sign_flag.
    if (std::signbit(value)) {
        text.push_back('-');
    } else if (sign_flag) {
        text.push_back(sign_flag);
    }
    text += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    // The test width > 0 comes before the cast, so a negative width cannot turn into a huge pad.
    // For "-inf" and width 6 the pad is 2; a text as long as width or longer gets none and is
    // never cut.
    std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size()
                          ? static_cast<std::size_t>(width) - text.size()
                          : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
}

namespace {

void append_printf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into a stack buffer first; n is the full length even when the text was cut, so a longer
// text is printed a second time straight into out at its exact size.
void append_printf(std::string& out, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // n leaves out the terminating '\0', so 511 characters still fit and 512 do not.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::size_t at = out.size();
    // One byte more than the text, for the '\0' vsnprintf writes; the last resize takes it off
    // again.
    out.resize(at + static_cast<std::size_t>(n) + 1);
    // The first vsnprintf used ap up, so the arguments are started afresh.
    va_start(ap, fmt);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, fmt, ap);
    va_end(ap);
    out.resize(at + static_cast<std::size_t>(n));
}

}  // namespace

// One conversion at a time, any '*' taken from ap.
void append_vformat(std::string& out, const char* fmt, va_list ap) {
    const char* p = fmt;
    while (*p) {
        const char* pct = std::strchr(p, '%');
        if (!pct) {
            out.append(p);
            break;
        }
        out.append(p, static_cast<std::size_t>(pct - p));
        // The conversion again, with any '*' replaced by its number.
        std::string conversion = "%";
        const char* q = pct + 1;
        bool left = false, flags_or_width = false;
        char sign_flag = 0;
        // The *q test is needed because strchr also finds the terminating '\0' and would run past
        // the end of fmt.
        for (; *q && std::strchr("-+ #0", *q); ++q) {
            conversion.push_back(*q);
            if (*q == '-') left = true;
            if (*q == '+') sign_flag = '+';
            // '+' beats ' ' in either order: "% +f" and "%+ f" both end with '+'.
            if (*q == ' ' && sign_flag != '+') sign_flag = ' ';
            // '0' alone changes nothing without a width, so "%0.2f" still takes the exact path.
            if (*q != '0') flags_or_width = true;
        }
        int width = 0;
        if (*q == '*') {
            width = va_arg(ap, int);
            ++q;
            // A negative '*' width means the '-' flag and its absolute value: -8 gives "%-8".
            if (width < 0) {
                left = true;
                width = -width;
                conversion.push_back('-');
            }
            conversion += std::to_string(width);
        } else {
            for (; *q >= '0' && *q <= '9'; ++q) {
                width = width * 10 + (*q - '0');
                conversion.push_back(*q);
            }
        }
        if (width > 0) flags_or_width = true;
        // -1 stands for no precision. A lone '.' means 0, and a negative '*' precision counts as
        // not given, so no '.' is copied.
        int precision = -1;
        if (*q == '.') {
            ++q;
            precision = 0;
            if (*q == '*') {
                precision = va_arg(ap, int);
                ++q;
            } else {
                for (; *q >= '0' && *q <= '9'; ++q) precision = precision * 10 + (*q - '0');
            }
            if (precision >= 0) {
                conversion.push_back('.');
                conversion += std::to_string(precision);
            }
        }
        std::string length;
        while (*q && std::strchr("hljztL", *q)) length.push_back(*q++);
        const char conv = *q;
        // A format that ends inside a conversion stops here, and nothing of that conversion is
        // printed.
        if (!conv) break;
        p = q + 1;
        conversion += length;
        conversion.push_back(conv);
        switch (conv) {
            case '%': out.push_back('%'); break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
                // The argument must be taken as the type passed, or the later ones would be read
                // wrongly; from here on the value is a double.
                double v = length == "L" ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
                if (!std::isfinite(v)) {
                    append_non_finite(out, v, conv >= 'A' && conv <= 'Z', sign_flag, width, left);
                } else if (conv == 'f' && !flags_or_width) {
                    append_fixed(out, v, precision < 0 ? 6 : precision);
                } else {
                    // v is a double now, so the 'L' just before the conversion letter has to go:
                    // "%10.3Lf" becomes "%10.3f".
                    if (length == "L") conversion.erase(conversion.size() - 2, 1);
                    append_printf(out, conversion.c_str(), v);
                }
                break;
            }
            case 's': append_printf(out, conversion.c_str(), va_arg(ap, const char*)); break;
            case 'c': append_printf(out, conversion.c_str(), va_arg(ap, int)); break;
            case 'p': append_printf(out, conversion.c_str(), va_arg(ap, void*)); break;
            default:
                if (length == "ll" || length == "j") {
                    append_printf(out, conversion.c_str(), va_arg(ap, long long));
                } else if (length == "l") {
                    append_printf(out, conversion.c_str(), va_arg(ap, long));
                } else if (length == "z" || length == "t") {
                    append_printf(out, conversion.c_str(), va_arg(ap, std::size_t));
                } else {
                    // "h" and "hh" arguments arrive here too, promoted to int by the variadic
                    // call; the length kept in conversion makes vsnprintf narrow them.
                    append_printf(out, conversion.c_str(), va_arg(ap, int));
                }
                break;
        }
    }
}
