/*
 * Judges the language from environment variables alone, but takes the output charset from the C
 * library's locale.
 */
#include "platform/language.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/charset.h"

bool user_reads_chinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // An empty variable counts as unset; LC_ALL=C with LANG=zh_CN gives false.
        if (v && *v) return std::strncmp(v, "zh", 2) == 0;
    }
    return false;
}

std::string for_standard_output(std::string_view utf8) {
    // Must precede nl_langinfo, which reports the current locale's charset; programs start in the
    // "C" locale.
    std::setlocale(LC_CTYPE, "");
    CharsetConverter charset(nl_langinfo(CODESET));
    std::string out;
    charset.append(out, utf8);
    return out;
}
