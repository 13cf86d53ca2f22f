// The terminal's line editor in-process: bytes as a terminal sends them, in; the line, the
// cursor and the bytes that redraw it, out.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/line_editor.h"

namespace {

struct Edited {
    std::string line;
    std::size_t cursor = 0;
    LineEditor::Result result = LineEditor::Result::editing;
    std::string shown;  // what the terminal was sent
};

// Feeds keys (raw terminal bytes) to ed, the whole of them having arrived.
Edited feed_keys(LineEditor& ed, TextCoding coding, const std::string& keys) {
    Edited e;
    std::size_t at = 0;
    while (at < keys.size() && e.result == LineEditor::Result::editing) {
        Key key;
        std::size_t used = decode_key(coding, keys.data() + at, keys.size() - at, true, key);
        EXPECT_GT(used, 0u);
        at += used;
        e.result = ed.feed(key, e.shown);
    }
    e.line = ed.line();
    e.cursor = ed.cursor();
    return e;
}

Edited edit(const std::string& keys, const std::vector<std::string>& earlier = {},
            TextCoding coding = TextCoding::utf8, int prompt = 10, int cols = 80) {
    LineEditor ed(coding);
    std::string ignored;
    for (const std::string& line : earlier) {
        ed.begin(0, cols, ignored);
        feed_keys(ed, coding, line + "\r");
    }
    ed.begin(prompt, cols, ignored);
    return feed_keys(ed, coding, keys);
}

const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kUp = "\x1b[A", kDown = "\x1b[B";

struct KeyCase {
    const char* name;
    std::string keys;
    std::string line;
    std::size_t cursor;
};

}  // namespace

TEST(LineEditor, KeysEditTheLine) {
    const KeyCase cases[] = {
        {"typing", "1 2", "1 2", 3},
        {"left then insert", "13" + kLeft + "2", "123", 2},
        {"right at the end does nothing", "1" + kRight, "1", 1},
        {"left at the start does nothing", kLeft + "1", "1", 1},
        {"Ctrl-B and Ctrl-F", "12\x02\x02\x06x", "1x2", 2},
        {"Home ESC[H", "23\x1b[H1", "123", 1},
        {"Home ESC[1~", "23\x1b[1~1", "123", 1},
        {"Home ESC[7~", "23\x1b[7~1", "123", 1},
        {"Home ESC O H", "23\x1bOH1", "123", 1},
        {"Home Ctrl-A", "23\x01" "1", "123", 1},
        {"End ESC[F", "12\x01\x1b[F3", "123", 3},
        {"End ESC[4~", "12\x01\x1b[4~3", "123", 3},
        {"End ESC[8~", "12\x01\x1b[8~3", "123", 3},
        {"End ESC O F", "12\x01\x1bOF3", "123", 3},
        {"End Ctrl-E", "12\x01\x05" "3", "123", 3},
        {"Ctrl-Right is Right", "12\x01\x1b[1;5Cx", "1x2", 2},
        {"Backspace DEL", "124\x7f" "3", "123", 3},
        {"Backspace Ctrl-H", "124\x08" "3", "123", 3},
        {"Backspace at the start", "\x7f" "1", "1", 1},
        {"Backspace mid-line", "1x2" + kLeft + "\x7f", "12", 1},
        {"Delete", "1x2" + kLeft + kLeft + "\x1b[3~", "12", 1},
        {"Delete at the end", "12\x1b[3~", "12", 2},
        {"Ctrl-D mid-line deletes", "1x2" + kLeft + kLeft + "\x04", "12", 1},
        {"Ctrl-K", "12345" + kLeft + kLeft + "\x0b", "123", 3},
        {"Ctrl-U", "12345" + kLeft + kLeft + "\x15", "45", 0},
        {"Ctrl-W a word", "1 22 333\x17", "1 22 ", 5},
        {"Ctrl-W spaces and a word", "1 22  \x17", "1 ", 2},
        {"Ctrl-L keeps the line", "12\x0c" "3", "123", 3},
        {"unknown sequence ignored", "1\x1b[15~2", "12", 2},
        {"lone Escape ignored", "1\x1b", "1", 1},
        {"stray control ignored", "1\x07\x12" "2", "12", 2},
        {"tab kept", "1\t2", "1\t2", 3},
        {"Chinese left and Backspace", "数字" + kLeft + "\x7f", "字", 0},
        {"Chinese delete", "a数b" + kLeft + kLeft + "\x1b[3~", "ab", 1},
    };
    for (const KeyCase& c : cases) {
        Edited e = edit(c.keys);
        EXPECT_EQ(e.result, LineEditor::Result::editing) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name;
        EXPECT_EQ(e.cursor, c.cursor) << c.name;
    }
}

TEST(LineEditor, EnterAndEndOfInput) {
    for (const char* enter : {"\r", "\n", "\r\n"}) {
        Edited e = edit(std::string("12") + kLeft + enter);
        EXPECT_EQ(e.result, LineEditor::Result::done);
        EXPECT_EQ(e.line, "12");
        // The cursor goes past the line's end and onto a new line.
        EXPECT_EQ(e.shown.substr(e.shown.size() - 2), "\r\n");
    }
    EXPECT_EQ(edit("\x04").result, LineEditor::Result::end_of_input);
    EXPECT_EQ(edit("1\x7f\x04").result, LineEditor::Result::end_of_input);
    EXPECT_EQ(edit("1\x04").result, LineEditor::Result::editing);
}

TEST(LineEditor, UpAndDownWalkTheSessionsLines) {
    const std::vector<std::string> earlier = {"1", "2 3", "", "4"};  // an empty line is not kept
    EXPECT_EQ(edit(kUp, earlier).line, "4");
    EXPECT_EQ(edit(kUp + kUp, earlier).line, "2 3");
    EXPECT_EQ(edit(kUp + kUp + kUp + kUp + kUp, earlier).line, "1");  // stops at the oldest
    EXPECT_EQ(edit("\x10\x10\x0e", earlier).line, "4");                 // Ctrl-P, Ctrl-N
    // Down past the newest brings back what was being typed.
    EXPECT_EQ(edit("9" + kUp + kUp + kDown + kDown, earlier).line, "9");
    // A recalled line is edited like a typed one; the history keeps its own copy.
    Edited e = edit(kUp + "\x7f" "5" + kUp + kDown, earlier);
    EXPECT_EQ(e.line, "4");
    EXPECT_EQ(edit(kDown, earlier).line, "");
    // The same line twice in a row is kept once.
    EXPECT_EQ(edit(kUp + kUp, {"7", "7"}).line, "7");
}

TEST(LineEditor, GbTextIsEditedByWholeCharacters) {
    // 数 in GBK is CA FD (the second byte in the lead range too); 𠀀 in GB18030 is 95 32 82 36.
    const std::string shu = "\xca\xfd", four = "\x95\x32\x82\x36";
    Edited e = edit("1" + shu + shu + "\x7f", {}, TextCoding::gb);
    EXPECT_EQ(e.line, "1" + shu);
    e = edit(shu + four + kLeft + kLeft + "x", {}, TextCoding::gb);
    EXPECT_EQ(e.line, "x" + shu + four);
    e = edit(four + "\x7f" "2", {}, TextCoding::gb);
    EXPECT_EQ(e.line, "2");
}

TEST(LineEditor, CharactersAndColumns) {
    EXPECT_EQ(codepoint_columns(U'a'), 1);
    EXPECT_EQ(codepoint_columns(U'数'), 2);
    EXPECT_EQ(codepoint_columns(U'，'), 2);   // fullwidth punctuation
    EXPECT_EQ(codepoint_columns(U'Ａ'), 2);
    EXPECT_EQ(codepoint_columns(U'\u0301'), 0);  // a combining accent
    EXPECT_EQ(codepoint_columns(U'\U0001F600'), 2);
    EXPECT_EQ(codepoint_columns(U'é'), 1);

    const std::string shu = "数";  // E6 95 B0
    EXPECT_EQ(char_length(TextCoding::utf8, shu.data(), 3), 3u);
    EXPECT_EQ(char_length(TextCoding::utf8, shu.data(), 2), 0u);  // the rest has not arrived
    EXPECT_EQ(char_length(TextCoding::utf8, "\xff" "a", 2), 1u);  // a stray byte
    EXPECT_EQ(char_length(TextCoding::utf8, "\xe6" "a", 2), 1u);  // a lead byte without the rest
    EXPECT_EQ(char_length(TextCoding::gb, "\xca\xfd", 2), 2u);
    EXPECT_EQ(char_length(TextCoding::gb, "\xca", 1), 0u);
    EXPECT_EQ(char_length(TextCoding::gb, "\x95\x32\x82\x36", 4), 4u);
    EXPECT_EQ(char_length(TextCoding::gb, "\x95\x32", 2), 0u);
    EXPECT_EQ(char_columns(TextCoding::gb, "\xca\xfd", 2), 2);
    EXPECT_EQ(char_columns(TextCoding::utf8, shu.data(), 3), 2);

    // A key cut short is waited for, unless nothing more can come.
    Key key;
    EXPECT_EQ(decode_key(TextCoding::utf8, "\x1b[", 2, false, key), 0u);
    EXPECT_EQ(decode_key(TextCoding::utf8, "\x1b", 1, false, key), 0u);
    EXPECT_EQ(decode_key(TextCoding::utf8, "\x1b", 1, true, key), 1u);
    EXPECT_EQ(key.kind, Key::none);
    EXPECT_EQ(decode_key(TextCoding::utf8, "\r", 1, false, key), 0u);  // "\r\n" may follow
    EXPECT_EQ(decode_key(TextCoding::utf8, shu.data(), 2, false, key), 0u);
}

TEST(LineEditor, RedrawsOnlyWhatTheTerminalCannotWorkOut) {
    LineEditor ed(TextCoding::utf8);
    std::string shown;
    ed.begin(10, 80, shown);
    EXPECT_EQ(shown, "");  // the prompt is never printed again
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, "12").shown, "12");  // typing at the end: echo only
    // Inserting redraws from the new character on, the cursor put back after it.
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, kLeft + "x").shown, "\r\x1b[11C\x1b[Jx2\r\x1b[12C");
}

TEST(LineEditor, LinesWiderThanTheTerminalWrapAsItWraps) {
    LineEditor ed(TextCoding::utf8);
    std::string shown;
    ed.begin(75, 80, shown);
    // Filling the row exactly: the cursor is taken to the next row, where the next key goes.
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, "abcde").shown, "abcde\r\n");
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, kLeft).shown, "\r\x1b[1A\x1b[79C");
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, "\x01").shown, "\r\x1b[75C");
    // Enter from the first row: the second, empty, is already the fresh line.
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, "\r").shown, "\r\x1b[1B");

    // A wide character that does not fit in the last column starts the next row.
    ed.begin(79, 80, shown);
    shown.clear();
    Edited e = feed_keys(ed, TextCoding::utf8, "数");
    EXPECT_NE(e.shown.find("\x1b[J数"), std::string::npos) << e.shown;
    EXPECT_EQ(feed_keys(ed, TextCoding::utf8, "\x01").shown, "\r\x1b[1A\x1b[79C");

    // Narrower: the line is laid out again for the new width, from where the prompt ends.
    ed.begin(10, 80, shown);
    feed_keys(ed, TextCoding::utf8, std::string(20, '1'));
    shown.clear();
    ed.resize(20, shown);
    EXPECT_EQ(shown, "\r\x1b[1A\x1b[10C\x1b[J" + std::string(20, '1') + "\r\x1b[10C");
}

#endif
