#include "platform/charset.h"

#include <windows.h>
#include <string.h>

#include <cstdint>
#include <string>

namespace {

// The Windows code page of a charset name; 0 for the ones that need no conversion.
UINT code_page_of(const char* cs) {
    if (!is_gb_charset(cs)) return 0;
    // GBK is GB18030's two-byte part, which holds every text numkit prints.
    if (_stricmp(cs, "GB18030") == 0) return IsValidCodePage(54936) ? 54936 : 936;
    return 936;
}

}  // namespace

// The converter holds the target code page itself in cd_, as a number.
CharsetConverter::CharsetConverter(const char* charset) {
    UINT cp = code_page_of(charset);
    if (cp && IsValidCodePage(cp)) cd_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(cp));
}

CharsetConverter::~CharsetConverter() = default;

void CharsetConverter::append(std::string& out, std::string_view text) {
    if (!cd_ || text.empty()) {
        out.append(text);
        return;
    }
    const UINT cp = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cd_));
    const int n = static_cast<int>(text.size());
    int wide_len = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
    if (wide_len <= 0) return;
    std::wstring wide(static_cast<std::size_t>(wide_len), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), n, wide.data(), wide_len);
    int len = WideCharToMultiByte(cp, 0, wide.data(), wide_len, nullptr, 0, "?", nullptr);
    if (len <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(len));
    WideCharToMultiByte(cp, 0, wide.data(), wide_len, out.data() + at, len, "?", nullptr);
}
