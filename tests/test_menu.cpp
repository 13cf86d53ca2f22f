// The main menu: its keys, fixed items and the ways a session ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"
#include "tests/dialogue.h"

namespace {

const std::string kInvalid = "\t\t亲!您的输入无效哦!  <wait 1500>";
const std::string kRouth = "\n\t抱歉，亲！此功能正在开发中，谢谢支持！<wait 2000>";

std::string about() {
    return std::string("\n") + kContactLine + "<wait 500>" + kInstitutionLine + "<pause>";
}

}  // namespace

TEST(MainMenu, InvalidKeysRedrawTheMenu) {
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"Enter alone", "\n"}, {"a space", " \n"}, {"a letter", "x\n"},
        {"a Chinese character", "中\n"}, {"a sign", "-1\n"},
    };
    for (const Case& c : cases) {
        // Each case line carries its own line end, so the 0 after it starts a fresh line and is
        // read by the second menu pass, which ends the session.
        EXPECT_EQ(session(c.line + "0\n"),
                  intro_text() + menu_pass() + kInvalid + menu_pass() + farewell_text())
            << c.name;
    }
}

TEST(MainMenu, RouthItemOnlyShowsItsMessage) {
    EXPECT_EQ(session("4\n0\n"), intro_text() + menu_pass() + kRouth + menu_pass() + farewell_text());
}

TEST(MainMenu, AboutItemShowsTwoLinesAndPauses) {
    EXPECT_EQ(session("9\n0\n"), intro_text() + menu_pass() + about() + menu_pass() + farewell_text());
}

TEST(MainMenu, OnlyTheFirstCharacterOfTheLineCounts) {
    // "40": item 4; the rest of the line is dropped by the next menu pass.
    EXPECT_EQ(session("40\n0\n"), intro_text() + menu_pass() + kRouth + menu_pass() + farewell_text());
}

TEST(MainMenu, KeysTwelveRunTheDeterminantAndDropTheRest) {
    // The determinant screen's own flush discards the "2" typed after the "1".
    std::string out = session("12\n0\n\n0\n");
    // The 0 is taken as the order and leaves the screen. A line end left over after it reaches the
    // menu as an invalid key, hence kInvalid and one more menu pass before the last 0.
    std::string expected = intro_text() + menu_pass() + "\n\n\t\t\t\t亲，正在进入！<wait 1000>" +
                           "<clear><clear>输入0退出，请输入行列式的阶数: 欢迎使用，按任意键结束\n<pause>" +
                           menu_pass() + kInvalid + menu_pass() + farewell_text();
    EXPECT_EQ(out, expected);
}

TEST(MainMenu, EndOfInputEndsWithoutTheFarewell) {
    EXPECT_EQ(session(""), intro_text() + menu_pass());
    // Item 4 still runs in full; the input runs out only at the menu pass that follows it.
    EXPECT_EQ(session("4\n"), intro_text() + menu_pass() + kRouth + menu_pass());
}

TEST(MainMenu, EveryItemComesBackToTheMenu) {
    // What is typed to choose each item and leave it at once.
    for (const char* typed : {"1\n0\n", "2\n1\n1 -1\n\n", "3\n0\n", "5\n0\n", "6\n0\n", "7\n0\n", "8\n0\n"}) {
        std::string out = session(std::string(typed) + "0\n");
        // Searching from one byte past the first match keeps the same menu from being found twice.
        // If there is no first match, npos + 1 wraps to 0 and the second search fails as well.
        std::size_t second_menu = out.find(menu_pass(), out.find(menu_pass()) + 1);
        EXPECT_NE(second_menu, std::string::npos) << typed;
        EXPECT_EQ(out.substr(out.size() - farewell_text().size()), farewell_text()) << typed;
    }
}

TEST(MainMenu, BoxedLinesAreFortyTwoBytesInGbk) {
    std::string pass = menu_pass();
    for (const char* charset : {"GB18030", "GBK"}) {
        CharsetConverter gbk(charset);
        ASSERT_TRUE(gbk.converts()) << charset;
        int boxed = 0;
        std::size_t start = 0;
        while (start < pass.size()) {
            std::size_t nl = pass.find('\n', start);
            if (nl == std::string::npos) break;
            std::string line = pass.substr(start, nl + 1 - start);
            // Moved on before the line is trimmed or skipped, so the continue below cannot repeat
            // the same line.
            start = nl + 1;
            std::size_t marker = line.find('<');
            // Drops everything through the mark's closing bracket, as "<clear>\t\t|" becomes
            // "\t\t|", since marks are not text that fills the box.
            if (marker != std::string::npos) line = line.substr(line.find('>') + 1);
            if (line.rfind("\t\t|", 0) != 0) continue;
            std::string out;
            gbk.append(out, line);
            // The 42 bytes are two tabs, 39 bytes of box and the line end. They are counted after
            // conversion because a Chinese character takes two bytes in GBK but usually three in
            // UTF-8.
            EXPECT_EQ(out.size(), 42u) << charset << ": " << line;
            ++boxed;
        }
        // Without this count the test would pass even if no line matched the box prefix.
        EXPECT_EQ(boxed, 10) << charset;
    }
}

TEST(Charset, Utf8TerminalsGetTheTextUnchanged) {
    CharsetConverter utf8("UTF-8");
    EXPECT_FALSE(utf8.converts());
    std::string out;
    utf8.append(out, "亲!再见了");
    EXPECT_EQ(out, "亲!再见了");
}

TEST(Charset, TheGbFamilyIsKnownByNameInAnyCase) {
    for (const char* name : {"GB18030", "gbk", "Gb2312", "euc-cn", "CP936"})
        EXPECT_TRUE(is_gb_charset(name)) << name;
    // Near misses: a bare prefix, a known name with a letter added, and another GB name show that
    // the whole name must match.
    for (const char* name : {"UTF-8", "GB", "GBKX", "GB_1988-80", "BIG5", ""})
        EXPECT_FALSE(is_gb_charset(name)) << name;
    EXPECT_FALSE(is_gb_charset(nullptr));
}
