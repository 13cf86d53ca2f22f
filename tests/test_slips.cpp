// The commonest slips of a student typing numbers: a mistyped entry and the row typed again, a
// size that is not a whole number, commas and the full-width forms of a Chinese input method.
// Each slipped session prints exactly what the clean one does, with the refusal after the
// prompt where the slip was typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "tests/dialogue.h"

namespace {

std::string refused(const char* message, const char* hint, const char* note) {
    std::string t = message;
    if (!hint && !note) return t;
    t += "（";
    if (hint) t += hint;
    if (hint && note) t += "；";
    if (note) t += note;
    return t + "）";
}

const char* const kRow1 = "请从第1行的第一个数重新输入";
const char* const kRow2 = "请从第2行的第一个数重新输入";
const char* const kFirst = "请从第一个数重新输入";

struct Slip {
    const char* name;
    std::string clean;    // the session as meant
    std::string slipped;  // the same with the slip and what the student types after it
    std::string prompt;   // the prompt the slip was typed at (its first appearance)
    std::string refusal;  // what the slip gets there
};

void expect_slip(const Slip& s) {
    std::string clean = session(s.clean);
    std::size_t at = clean.find(s.prompt);
    ASSERT_NE(at, std::string::npos) << s.name;
    clean.insert(at + s.prompt.size(), s.refusal);
    EXPECT_EQ(session(s.slipped), clean) << s.name;
}

}  // namespace

// After a refused entry the rest of its line is dropped and the row (or the list) it began is
// read again: retyping the whole row gives the matrix meant, on every screen that reads
// several numbers.
TEST(Slips, RetypingTheRowGivesTheNumbersMeant) {
    const std::string x = refused(kNotANumber, nullptr, kRow1);
    const std::string list = refused(kNotANumber, nullptr, kFirst);
    const Slip slips[] = {
        {"determinant", "1\n2\n1 2\n3 4\n", "1\n2\n5 x\n1 2\n3 4\n", "请输入行列式：\n", x},
        {"determinant row 2", "1\n2\n1 2\n3 4\n", "1\n2\n1 2\n3 x\n3 4\n", "请输入行列式：\n",
         refused(kNotANumber, nullptr, kRow2)},
        // The line held row 1 too: that line is typed again.
        {"determinant one line", "1\n2\n1 2\n3 4\n", "1\n2\n1 2 3 x\n1 2 3 4\n",
         "请输入行列式：\n", x},
        {"determinant fraction", "1\n2\n0.333 0.001\n1 2\n",
         "1\n2\n0.333 1/3\n0.333 0.001\n1 2\n", "请输入行列式：\n",
         refused(kNotANumber, kHintFraction, kRow1)},
        {"solver matrix", "3\n2\n2 1\n1 3\n3 5\n", "3\n2\n2 x\n2 1\n1 3\n3 5\n",
         "请输入系数矩阵：\n", x},
        {"solver vector", "3\n2\n2 1\n1 3\n3 5\n", "3\n2\n2 1\n1 3\n3 x\n3 5\n",
         "请输入解矩阵 没有就填零：\n", list},
        {"product A", "7\n1\n2 2\n2 2\n1 2\n3 4\n5 6\n7 8\n",
         "7\n1\n2 2\n2 2\n5 x\n1 2\n3 4\n5 6\n7 8\n", "请输入A矩阵：\n", x},
        {"product B", "7\n1\n2 2\n2 2\n1 2\n3 4\n5 6\n7 8\n",
         "7\n1\n2 2\n2 2\n1 2\n3 4\n5 6\n7 x\n7 8\n", "请输入B矩阵：\n",
         refused(kNotANumber, nullptr, kRow2)},
        {"power", "7\n2\n2\n1 2\n3 4\n2\n", "7\n2\n2\n1 2\n3 x\n3 4\n2\n", "请输入A矩阵：\n",
         refused(kNotANumber, nullptr, kRow2)},
        {"inverse", "7\n3\n2\n1 2\n3 4\n", "7\n3\n2\n5 x\n1 2\n3 4\n", "请输入A矩阵：\n", x},
        {"A⁻¹B", "7\n4\n2\n1 2\n3 4\n2\n5 6\n7 8\n", "7\n4\n2\n1 2\n3 4\n2\n5 x\n5 6\n7 8\n",
         "请输入B矩阵：\n", x},
        {"roots", "2\n2\n1 -3 2\n\n", "2\n2\n1 x\n1 -3 2\n\n", "个方程的系数", list},
        {"Hurwitz", "5\n2\n1 3 2\n", "5\n2\n1 3 x\n1 3 2\n", "没有就输入0\n", list},
        {"least squares", "6\n1\n2\n1 2\n3 5\n", "6\n1\n2\n1 x\n1 2\n3 5\n",
         "请输入第一列系数（X）", list},
        {"circular convolution", "8\n1\n3\n1 2 3\n2\n1 1\n4\n0\n",
         "8\n1\n3\n1 2 x\n1 2 3\n2\n1 1\n4\n0\n", "请输入序列1\n", list},
        {"segmented convolution", "8\n2\nN\n4\n1 2 3 4\n2\n2\n1 1\n0\n0\n0\n",
         "8\n2\nN\n4\n1 2 x\n1 2 3 4\n2\n2\n1 1\n0\n0\n0\n", "\n请输入序列1:  ", list},
        // inf and nan are refused as in the roots and Hurwitz screens.
        {"determinant inf", "1\n2\n1 2\n3 4\n", "1\n2\n1 inf\n1 2\n3 4\n", "请输入行列式：\n",
         refused(kNotFinite, nullptr, kRow1)},
        {"least squares nan", "6\n1\n2\n1 2\n3 5\n", "6\n1\n2\n1 2\n3 nan\n3 5\n",
         "请输入第二列系数（Y）", refused(kNotFinite, nullptr, kFirst)},
        {"product 1e999", "7\n1\n1 1\n1 1\n2\n3\n", "7\n1\n1 1\n1 1\n1e999\n2\n3\n",
         "请输入A矩阵：\n", kNotFinite},
    };
    for (const Slip& s : slips) expect_slip(s);
}

// Sizes, degrees and counts are whole numbers: the rest of such a token is never carried into
// the next prompt.
TEST(Slips, SizesThatAreNotWholeNumbersAreAskedAgain) {
    const std::string whole = refused(kNotANumber, kHintWhole, nullptr);
    const Slip slips[] = {
        {"determinant 2.5", "1\n2\n1 2\n3 4\n", "1\n2.5\n2\n1 2\n3 4\n",
         "输入0退出，请输入行列式的阶数: ", whole},
        {"solver 3abc", "3\n2\n2 1\n1 3\n3 5\n", "3\n3abc\n2\n2 1\n1 3\n3 5\n",
         "本程序可以计算出 解: ", whole},
        {"roots 2.5", "2\n2\n1 -3 2\n\n", "2\n2.5\n2\n1 -3 2\n\n", "\t请输入方程的最高次数:", whole},
        {"Hurwitz 1e3x", "5\n2\n1 3 2\n", "5\n1e3x\n2\n1 3 2\n", "注意最高次项系数一定要是正的：",
         whole},
        {"product sizes", "7\n1\n1 1\n1 1\n2\n3\n", "7\n1\n1.5 1\n1 1\n1 1\n2\n3\n",
         "\t请分别输入 A矩阵的行数 和列数：", whole},
        {"points", "6\n1\n2\n1 2\n3 5\n", "6\n1\n2.0\n2\n1 2\n3 5\n", "请输入坐标点数", whole},
        {"sequence length", "8\n1\n3\n1 2 3\n2\n1 1\n4\n0\n", "8\n1\n3x\n3\n1 2 3\n2\n1 1\n4\n0\n",
         "两个序列卷积顺序可以互换，不影响结果\n", whole},
    };
    for (const Slip& s : slips) expect_slip(s);
}

// A comma, "，", the full-width digits, signs, point and space read as the ASCII forms and
// separators; in GB input (a GBK terminal) as in UTF-8, whatever the pieces a line comes in.
TEST(Slips, CommasAndFullWidthFormsReadAsMeant) {
    const std::string clean = session("1\n3\n1 2 3\n-1.5 0 2\n0 4 1\n");
    for (const char* typed : {"1,2,3\n-1.5,0,2\n0,4,1\n", "1, 2, 3\n-1.5 ,0 , 2\n0,4,1\n",
                              "１，２，３\n－１．５　０　２\n０，４，１\n",
                              "1，2，3\n-1。5 0 ＋2\n0 4 1\n",
                              // a comma or a full-width form after a plain run of 8 bytes and more
                              "1 2 3\n-1.5000 0,2\n0 4 1\n", "1 2 3\n-1.50000000 0，２\n0 4 1\n"}) {
        EXPECT_EQ(session(std::string("1\n３\n") + typed), clean) << typed;
    }
    // GBK: "３" A3 B3, "，" A3 AC, "－" A3 AD, "．" A3 AE, the full-width space A1 A1.
    const std::string gbk =
        "1\n\xA3\xB3\n1\xA3\xAC" "2\xA3\xAC" "3\n\xA3\xAD\xA3\xB1\xA3\xAE\xA3\xB5\xA1\xA1" "0 2\n0 4 1\n";
    for (std::size_t piece : {kLinePiece, std::size_t{1}, std::size_t{3}}) {
        MemoryConsole mc(gbk);
        mc.coding = TextCoding::gb;
        mc.piece = piece;
        Console* before = current_console();
        set_console(&mc);
        try {
            main_menu_session();
        } catch (const EndOfInput&) {
        }
        set_console(before);
        EXPECT_EQ(mc.output(), clean) << "pieces of " << piece;
    }
}

// What is still refused gets a hint where a likely cause is known; other characters of a GB
// charset stay as typed (a trail byte that looks like a full-width form's lead is no such form).
TEST(Slips, WhatIsStillRefusedGetsAHint) {
    EXPECT_EQ(dialogue("1/3\n0.25\n", [] { read_double(); }),
              refused(kNotANumber, kHintFraction, nullptr));
    EXPECT_EQ(dialogue("2、3\n4\n", [] { read_double(); }),
              refused(kNotANumber, kHintWide, nullptr));
    MemoryConsole mc("\xB0\xA3\xB1\xB2\n7\n");
    mc.coding = TextCoding::gb;
    set_console(&mc);
    double v = 0;
    try {
        v = read_double();
    } catch (const EndOfInput&) {
    }
    set_console(nullptr);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(mc.output(), refused(kNotANumber, kHintWide, nullptr));
}
