// Output in the terminal's charset: the texts are UTF-8 in the source; a GB18030, GBK or
// GB2312 terminal gets them converted, any other charset gets UTF-8.
#pragma once

#include <string>
#include <string_view>

// Whether a charset name (any case) is one of the GB family the texts are converted to:
// GB18030, GBK, GB2312, EUC-CN or CP936. The one test for it, on every system.
bool is_gb_charset(const char* name);

class CharsetConverter {
public:
    // charset: a name as nl_langinfo(CODESET) gives it. Anything but the GB family converts
    // nothing.
    explicit CharsetConverter(const char* charset);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    bool converts() const { return cd_ != nullptr; }
    // Appends text to out in the target charset; a character it lacks shows as '?'.
    void append(std::string& out, std::string_view text);

private:
    void* cd_ = nullptr;
};
