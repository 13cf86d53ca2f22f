/*
 * Converts UTF-8 text to a GB charset through an iconv descriptor that the constructor opens and
 * the destructor closes; without one, append copies the text unchanged.
 */
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Length of the UTF-8 sequence that starts with byte b (1 for stray bytes).
std::size_t utf8_length(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

CharsetConverter::CharsetConverter(const char* charset) {
    if (!is_gb_charset(charset)) return;
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) cd_ = cd;
}

CharsetConverter::~CharsetConverter() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

void CharsetConverter::append(std::string& out, std::string_view text) {
    if (!cd_) {
        out.append(text);
        return;
    }
    iconv_t cd = static_cast<iconv_t>(cd_);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char buf[4096];
    while (in_left > 0) {
        char* o = buf;
        std::size_t out_left = sizeof buf;
        std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
        out.append(buf, static_cast<std::size_t>(o - buf));
        // E2BIG only means buf is full, and the next pass goes on from there. After other errors
        // `in` stands at the offending sequence, which is skipped and becomes one '?'; the clamp
        // keeps a sequence cut off at the end from running past the text.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            std::size_t skip = utf8_length(static_cast<unsigned char>(*in));
            if (skip > in_left) skip = in_left;
            in += skip;
            in_left -= skip;
            out.push_back('?');
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}
