// Every prompt of every screen against the same awkward answers: end of input, an empty line,
// a letter, a Chinese character, a negative number, 0, an int out of range, 1e308, inf, nan
// and a size too large for memory.
//
// One row per prompt. A row says how its value is read and what the screen does with
// whatever the read takes; the read's own rules decide the rest:
//   key     the first character of the line is the key, whatever follows it;
//   int     "%d": not a number, or out of int range, gives the message, the rest of the line
//           is dropped and the value is read again (from the continuation);
//   count   an int that must not be negative: a negative one is refused the same way;
//   size    a count whose storage must fit in memory: a larger one is refused the same way;
//   value   "%lf": a finite number strtod reads is the value (1e308 included); inf, nan and
//           text that is not a number are refused and read again, from the first number of
//           the answer's row (or list) where it is not the first;
//   coefficient  the same.
// An empty line is skipped by every number read (the continuation answers) and is the line
// end to a key read. "1e308" is no whole number: an int read refuses it. End
// of input ends the session at once, with nothing printed after the prompt.
//
// For each answer the session is run twice: to the prompt, and to the prompt with the answer
// and the continuation typed; what the second prints after the prompt must begin with the
// row's reaction. Every run must end by itself with bounded output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "poly/coefficient_input.h"
#include "signal/convolution.h"
#include "tests/dialogue.h"

namespace {

enum Answer {
    kEndOfInput,
    kEmptyLine,
    kLetter,
    kChinese,
    kNegative,
    kZero,
    kIntOutOfRange,
    kHuge,
    kInf,
    kNaN,
    kSizeTooLarge,
    kAnswers
};

struct AnswerText {
    const char* name;
    const char* typed;  // a line of its own
};

const AnswerText kAnswerTexts[kAnswers] = {
    {"EndOfInput", ""},
    {"EmptyLine", ""},
    {"Letter", "a"},
    {"Chinese", "中"},
    {"Negative", "-1"},
    {"Zero", "0"},
    {"IntOutOfRange", "99999999999"},
    {"Huge", "1e308"},
    {"Inf", "inf"},
    {"NaN", "nan"},
    {"SizeTooLarge", "100000000"},  // beyond the 64 MiB the tests allow, as any size here
};

enum class Read { key, int_, count, size, value, coefficient };

struct Prompt {
    const char* name;
    std::string reach;  // typed from the start of the session up to the prompt
    std::string shown;  // the end of what the session has printed at the prompt
    Read read;
    // Read as two sizes on one line: every answer is typed with a second size, 1, after it.
    bool pair = false;
    std::string cont;  // typed after the answer, on lines of their own
    // What follows the prompt once the read has taken `taken`: the answer as typed, or for
    // an answer the read refuses (and for an empty line) the continuation's first line.
    std::function<std::string(const std::string& taken)> reaction;
    // Answers that ask for more output than a test reads (an exponent of 100000000): only
    // the start of it is compared.
    std::vector<Answer> long_runs = {};
    // Where the answer is not the first number of its row (or list) on its line: what a
    // student types again after a refusal before the continuation, and the refusal's note.
    std::string again = {};
    const char* note = nullptr;
};

const char* const kFromRow2 = "请从第2行的第一个数重新输入";
const char* const kFromFirst = "请从第一个数重新输入";

std::string fixed(double v, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double value(const std::string& taken) { return std::strtod(taken.c_str(), nullptr); }
char key(const std::string& taken) { return taken.empty() ? '\n' : taken[0]; }

std::string hinted(const char* message, const char* hint, const char* note = nullptr) {
    if (!hint && !note) return message;
    std::string text = std::string(message) + "（";
    if (hint) text += hint;
    if (hint && note) text += "；";
    if (note) text += note;
    return text + "）";
}

// The message a read gives for an answer it refuses (with the note of what is read again);
// empty when the read takes it.
std::string refusal(Read read, Answer a, const char* note = nullptr) {
    const bool number = read != Read::key;
    const bool real = read == Read::value || read == Read::coefficient;
    switch (a) {
        case kLetter:
            return number ? hinted(kNotANumber, nullptr, note) : "";
        case kChinese:
            return number ? hinted(kNotANumber, kHintWide, note) : "";
        case kHuge:  // a size is a whole number
            return number && !real ? hinted(kNotANumber, kHintWhole) : "";
        case kInf:
        case kNaN:
            if (real) return hinted(kNotFinite, nullptr, note);
            return number ? kNotANumber : "";
        case kIntOutOfRange:
            return number && !real ? kOutOfRange : "";
        case kNegative:
            return read == Read::count || read == Read::size ? kNegativeSize : "";
        case kSizeTooLarge:
            return read == Read::size ? kTooLarge : "";
        default:
            return "";
    }
}

std::string typed(const Prompt& p, Answer a) {
    std::string t = kAnswerTexts[a].typed;
    if (p.pair && a != kEmptyLine) t += " 1";
    return t;
}

// What must follow the prompt after answer a and the continuation.
std::string expected(const Prompt& p, Answer a) {
    std::string cont_line = p.cont.substr(0, p.cont.find('\n'));
    if (a == kEmptyLine && p.read != Read::key) return p.reaction(cont_line);
    std::string message = refusal(p.read, a, p.note);
    if (!message.empty()) return message + p.reaction(cont_line);
    return p.reaction(typed(p, a));
}

// Texts the reactions are made of.
const std::string kInvalidKey = "\t\t亲!您的输入无效哦!  <wait 1500>";
const std::string kExit = "欢迎使用，按任意键结束\n<pause>";
const std::string kOrderAgain = "亲，您输入无效了无效的数！ 输入0退出，请重新输入行列式的阶数: ";
const std::string kAugmented = "那么增广矩阵是：\n";
const std::string kResult = "结果增广矩阵是：\n";
const std::string kSingular = "该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！";
const std::string kMatrixMenu = matrix_menu_text();
const std::string kSizeA = "\t请分别输入 A矩阵的行数 和列数：";
const std::string kSizeB = "\t请分别输入 B矩阵的行数 和列数：";
const std::string kMismatch =
    "\n重大错误警告!A的列数要和B的行数相等 才能进行矩阵乘法,请重新输入！\n<pause><clear>";
const std::string kProduct = "AxB矩阵结果是di=：\n";
const std::string kColumns = "请输入B矩阵的列数，可以计算A逆乘B矩阵: ";
const std::string kDegree = "\t请输入方程的最高次数:";
const std::string kHurwitzDegree =
    "请输入方程的最高次数，如果输入0 则退出！注意最高次项系数一定要是正的：";
const std::string kHurwitzCoefficients =
    "请输入2个该一般式方程的系数，注意由高次按顺序输入，没有就输入0\n";
const std::string kStable = "\n该系统是稳定的\n";
const std::string kUnstable = "\n因为Dn不全为正，存在位于右半平面的根，所以该系统不稳定\n";
const std::string kZeroMinor =
    "\n因为Dn中有等于0的且没有负的，存在位于虚轴上或关于原点对称的根，所以该系统不是渐近稳定的"
    "（临界稳定或不稳定）\n";
const std::string kPoints = "请输入坐标点数";
const std::string kColumnX = "请输入第一列系数（X）";
const std::string kColumnY = "请输入第二列系数（Y）";
const std::string kConvolutionMenu = convolution_menu_text();
const std::string kWelcome = "<clear>\t欢迎使用，本程序可实现，离散序列循环卷积分\n";
const std::string kLengthM =
    "请输入序列1,x(n)的长度M，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n";
const std::string kSamplesX = "请输入序列1\n";
const std::string kLengthN = "请输入序列2,h(n)的长度N，注意 序列卷积顺序可以任意\n";
const std::string kSamplesH = "请输入序列2，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n";
std::string points_prompt(int linear) {
    return "请输入循环点数L，注意 循环点数应大于或等于 最长序列的长度，若循环点数L=M+N-1=" +
           std::to_string(linear) + "  则计算的是两个序列的线性卷积\n";
}
const std::string kRight = "\n\t\t输入的对吗？，对的话就<pause>";
const std::string kBadPoints =
    "重大错误 卷积点数要大于 最大序列长度，即将返回，重新输入吧：\n<pause>";
const std::string kRepeat = "是否需要分析其他点数？如过是请输入大写Y，否则将结束！";
const std::string kDemo = "是否演示x(n)=cos(pi*n/10)+cos(2*pi*n/5):\n";
const std::string kDemoM = "请输入平均分段的长度M,即将演示x(n)=cos(pi*n/10)+cos(2*pi*n/5)：";
const std::string kLengthA = "请输入序列1,x(n)的长度a:";
const std::string kSequence1 = "\n请输入序列1:  ";
const std::string kOwnM = "请输入平均分段的长度M,即将将x1分段处理计算卷积分：";
const std::string kSegmentTooShort = "亲，分段长度至少是1，请重新输入：";
const std::string kLength2 = "请输入序列2的长度：";
const std::string kSequence2 = "请输入序列2：";

// The 1 x 1 circulant of x, the column h and their product, as circular_convolve shows them.
// The line under a 1 x 1 product x h that overflowed (as here only 1e308 times a small
// integer does), with its value.
std::string overflow_line(double x, double h) {
    if (!std::isinf(x * h) || std::isinf(x) || std::isinf(h)) return "";
    char text[200];
    std::snprintf(text, sizeof text, "警告：第1行第1列的元素超出了双精度数的范围，约为%.8fe+308！\n",
                  x / 1e308 * h);
    return text;
}

std::string convolution_1x1(double x, double h) {
    return "\n\t卷积矩阵是：\n\t" + fixed(x, 2) + "  \n\t\n卷积矩阵是：\n\t" + fixed(h, 2) +
           "  \n\t" + kProduct + fixed(x * h + 0.0, 6) + "  \n" + overflow_line(x, h) +
           "<pause><clear>";
}

const std::string kToPlot = kGraphicsNote + std::string("<pause>");

std::vector<Prompt> prompts() {
    const std::string menu = menu_pass();
    const std::string farewell = farewell_text();
    const std::string enter_determinant =
        "\n\n\t\t\t\t亲，正在进入！<wait 1000><clear><clear>输入0退出，请输入行列式的阶数: ";
    // The order prompt and its re-prompt react alike: 1 and negative orders get the
    // screen's own re-prompt, an order too large for memory its own refusal.
    auto order = [](const std::string& t) {
        if (t == "-1") return "<clear>" + kOrderAgain + kExit;
        if (t == "1e308") return "<clear>" + kOrderAgain + kNotANumber + kExit;
        if (t == "100000000")
            return "<clear>亲，阶数太大，内存放不下！ " + kOrderAgain + kExit;
        return kExit;  // 0
    };
    return {
        // Main menu: '0' to '9' are items, every other character is refused.
        {"MainMenuKey", "", "选择相关功能：", Read::key, false, "0\n",
         [=](const std::string& t) {
             switch (key(t)) {
                 case '0': return farewell;
                 case '1': return enter_determinant + kExit + menu;
                 case '9':
                     return "\n" + std::string(kContactLine) + "<wait 500>" + kInstitutionLine +
                            "<pause>" + menu + farewell;
                 default: return kInvalidKey + menu + farewell;
             }
         }},

        // Determinant.
        {"DeterminantOrder", "1\n", "输入0退出，请输入行列式的阶数: ", Read::int_, false, "0\n",
         order},
        {"DeterminantOrderAgain", "1\n1\n", kOrderAgain, Read::int_, false, "0\n", order},
        {"DeterminantEntry", "1\n2\n1 2 3\n", "请输入行列式：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             double v = value(t);
             return "你刚输入的行列式是：\n1.00  2.00  \n3.00  " + fixed(v, 2) +
                    "  \n该行列式的值是" + fixed(1.0 * (v - 3.0 * 2.0), 6) + "\n<pause>";
         },
         {}, "3 ", kFromRow2},

        // Linear systems.
        {"LinearSystemCount", "3\n", "本程序可以计算出 解: ", Read::size, false, "0\n",
         [](const std::string& t) {
             if (t == "1e308")
                 return "请输入系数矩阵：\n" + std::string(kNotANumber) +
                        "你刚输入的行列式是：\n0.00  \n请输入解矩阵 没有就填零：\n";
             return kExit;
         }},
        {"LinearSystemCoefficient", "3\n1\n", "请输入系数矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             return "你刚输入的行列式是：\n" + fixed(value(t), 2) +
                    "  \n请输入解矩阵 没有就填零：\n";
         }},
        {"LinearSystemRightSide", "3\n1\n2\n", "请输入解矩阵 没有就填零：\n", Read::value, false,
         "4\n",
         [](const std::string& t) {
             double v = value(t);
             return kAugmented + "2.00  " + fixed(v, 2) + "  \n<pause>" + kResult +
                    "1.0000000000 " + fixed(v / 2.0, 10) + " \n<pause><pause>";
         }},

        // The matrix menu and its screens.
        {"MatrixMenuKey", "7\n", "\t请输入功能序号：", Read::key, false, "0\n",
         [=](const std::string& t) {
             switch (key(t)) {
                 case '0': return menu + farewell;
                 case '1':
                     return "<clear>\n\t本程序只重点研究矩阵 乘法和除法 目前是测试版只支持乘法\n"
                            "\t重要提示:对于乘法我们都知道 AxB时中 A的列数要等于B的行数\n" +
                            kSizeA;
                 default: return kMatrixMenu + menu;
             }
         }},
        {"MultiplySizesA", "7\n1\n", kSizeA, Read::size, true, "1 1\n",
         [](const std::string& t) {
             // 1 x (e308): the column count is read again.
             return (t == "1e308 1" ? kNotANumber : "") + kSizeB;
         }},
        {"MultiplySizesB", "7\n1\n1 1\n", kSizeB, Read::size, true, "1 1\n",
         [](const std::string& t) {
             if (t == "0 1") return kMismatch;
             return (t == "1e308 1" ? kNotANumber : "") + std::string("请输入A矩阵：\n");
         }},
        {"MultiplyEntryA", "7\n1\n1 1\n1 1\n", "请输入A矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             return "你刚输入的A矩阵是：\n" + fixed(value(t), 3) + "  \n请输入B矩阵：\n";
         }},
        {"MultiplyEntryB", "7\n1\n1 1\n1 1\n2\n", "请输入B矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             double v = value(t);
             return "你刚输入的B矩阵是：\n" + fixed(v, 3) + "  \n" + kProduct +
                    fixed(2.0 * v + 0.0, 6) + "  \n" + overflow_line(2.0, v) + "<pause><pause>";
         }},
        {"PowerOrder", "7\n2\n", "\t请输入 A方阵的阶数：", Read::size, false, "1\n5\n",
         [](const std::string& t) {
             if (t == "0")  // no entries; the exponent 1 shows the empty matrix
                 return std::string(
                     "请输入A矩阵：\n你刚输入的A矩阵是：\n请输入乘方的次数：\n最终结果是：\n<pause>");
             // "e308" is dropped after the order; the entry is the continuation's 1.
             std::string entry = t == "1e308" ? "1.000" : "5.000";
             return "请输入A矩阵：\n你刚输入的A矩阵是：\n" + entry + "  \n请输入乘方的次数：\n";
         }},
        {"PowerEntry", "7\n2\n1\n", "请输入A矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             return "你刚输入的A矩阵是：\n" + fixed(value(t), 3) + "  \n请输入乘方的次数：\n";
         }},
        // An exponent is a count, not a size: 100000000 asks for that many products.
        {"PowerExponent", "7\n2\n1\n3\n", "请输入乘方的次数：\n", Read::count, false, "2\n",
         [](const std::string& t) {
             if (t == "0") return std::string("最终结果是：\n1.000  \n<pause>");  // A^0 = I
             if (t == "1e308") return std::string("最终结果是：\n3.000  \n<pause>");
             std::string first = "第1次相乘后：\n" + kProduct + "9.000000  \n<pause>";
             if (t == "100000000")
                 return first + "第2次相乘后：\n" + kProduct + "27.000000  \n<pause>";
             return first + "最终结果是：\n9.000  \n<pause>";
         },
         {kSizeTooLarge}},
        {"InverseOrder", "7\n3\n", "请输入A矩阵的阶数: ", Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0")
                 return "请输入A矩阵：\nA的逆矩阵是：\n" + kAugmented + "<pause>" + kResult +
                        "<pause><pause><clear>";
             if (t == "1e308")  // "e308" meets the entry, which is read again
                 return "请输入A矩阵：\n" + std::string(kNotANumber) + "A的逆矩阵是：\n" +
                        kAugmented + "1.00  1.00  \n<pause>" + kResult +
                        "1.0000000000 1.0000000000 \n<pause><pause><clear>";
             return std::string("请输入A矩阵：\n");
         }},
        {"InverseEntry", "7\n3\n1\n", "请输入A矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             double v = value(t);
             std::string start = "A的逆矩阵是：\n" + kAugmented + fixed(v, 2) + "  1.00  \n<pause>";
             if (v == 0) return start + kSingular + "<pause><pause><clear>";
             return start + kResult + fixed(v / v, 10) + " " + fixed(1.0 / v, 10) +
                    " \n<pause><pause><clear>";
         }},
        {"InverseTimesBOrder", "7\n4\n", "请输入A矩阵的阶数: ", Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0")
                 return "请输入A矩阵：\n" + kColumns + "请输入B矩阵：\n" + kAugmented + "<pause>" +
                        kResult + "<pause><pause><clear>";
             if (t == "1e308") return "请输入A矩阵：\n" + std::string(kNotANumber) + kColumns;
             return std::string("请输入A矩阵：\n");
         }},
        {"InverseTimesBEntryA", "7\n4\n1\n", "请输入A矩阵：\n", Read::value, false, "4\n",
         [](const std::string&) { return kColumns; }},
        {"InverseTimesBColumns", "7\n4\n1\n2\n", kColumns, Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0")
                 return "请输入B矩阵：\n" + kAugmented + "2.00  \n<pause>" + kResult +
                        "1.0000000000 \n<pause><pause><clear>";
             if (t == "1e308")
                 return "请输入B矩阵：\n" + std::string(kNotANumber) + kAugmented +
                        "2.00  1.00  \n<pause>" + kResult +
                        "1.0000000000 0.5000000000 \n<pause><pause><clear>";
             return std::string("请输入B矩阵：\n");
         }},
        {"InverseTimesBEntryB", "7\n4\n1\n2\n1\n", "请输入B矩阵：\n", Read::value, false, "4\n",
         [](const std::string& t) {
             double v = value(t);
             return kAugmented + "2.00  " + fixed(v, 2) + "  \n<pause>" + kResult +
                    "1.0000000000 " + fixed(v / 2.0, 10) + " \n<pause><pause><clear>";
         }},

        // Polynomial roots.
        {"PolynomialDegree", "2\n", kDegree, Read::size, false, "1\n2 -4\n",
         [](const std::string& t) {
             if (t == "0")  // no unknown: asked again
                 return kDegreeAtLeastOne + std::string("请依次输入2个方程的系数实数解是:2.0000\n");
             if (t == "1e308")  // coefficients 1 and 2 follow the refused "e308"
                 return "请依次输入2个方程的系数" + std::string(kNotANumber) + "实数解是:-2.0000\n";
             return std::string("请依次输入2个方程的系数实数解是:2.0000\n");
         }},
        {"PolynomialCoefficient", "2\n1\n2\n", "请依次输入2个方程的系数", Read::coefficient, false,
         "-4\n", [](const std::string& t) { return "实数解是:" + fixed(-value(t) / 2, 4) + "\n"; },
         {}, "2 ", kFromFirst},
        // The results stay until a line is typed; any line goes back to the menu.
        {"PolynomialClosingWait", "2\n1\n2 -4\n", "实数解是:2.0000\n", Read::key, false, "0\n",
         [=](const std::string&) { return menu + farewell; }},

        // Hurwitz stability.
        {"HurwitzDegree", "5\n", kHurwitzDegree, Read::size, false, "0\n0\n",
         [=](const std::string& t) {
             if (t == "1e308") return kHurwitzCoefficients + kNotANumber;
             return menu + farewell;
         }},
        // The leading coefficient must be positive; the polynomial is then typed again.
        {"HurwitzLeadingCoefficient", "5\n1\n", kHurwitzCoefficients, Read::coefficient, false,
         "1 1\n",
         [](const std::string& t) {
             double v = value(t);
             if (!(v > 0))
                 return std::string("亲，最高次项系数一定要是正的，请重新输入2个系数：\n");
             return std::string("霍尔维兹矩阵是：\n1.00  \n<pause>D1=1.00  ") + kStable;
         }},
        {"HurwitzCoefficient", "5\n1\n1\n", kHurwitzCoefficients, Read::coefficient, false,
         "3\n",
         [](const std::string& t) {
             double v = value(t);
             return "霍尔维兹矩阵是：\n" + fixed(v, 2) + "  \n<pause>D1=" + fixed(v, 2) + "  " +
                    (v > 0 ? kStable : v == 0 ? kZeroMinor : kUnstable) + "<pause>";
         },
         {}, "1 ", kFromFirst},

        // Statistics: any key but '1' goes back; the count is read from the rest of the line.
        {"StatisticsKey", "6\n", "\t请输入序号：", Read::key, false, "0\n",
         [=](const std::string& t) {
             if (key(t) != '1') return menu + farewell;
             if (t == "1e308") return kPoints + kNotANumber + kColumnX + kColumnY + "所以a=";
             return kPoints + kColumnX + kColumnY + "所以a=";  // "00000000": no points
         }},
        {"StatisticsCount", "6\n1\n", kPoints, Read::size, false, "3\n1 2 3\n3 5 7\n",
         [](const std::string& t) {
             if (t == "0") return kColumnX + kColumnY + "所以a=";
             if (t == "1e308") return kColumnX + kNotANumber + kColumnY + "所以a=";
             return kColumnX + kColumnY +
                    "所以a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000<pause>";
         }},
        {"StatisticsX", "6\n1\n2\n1\n", kColumnX, Read::value, false, "2\n3 5\n",
         [](const std::string&) { return kColumnY + "所以a="; }, {}, "1 ", kFromFirst},
        {"StatisticsY", "6\n1\n2\n1 2\n3\n", kColumnY, Read::value, false, "5\n",
         [](const std::string& t) {
             if (value(t) == 5)  // the continuation: (1, 3) and (2, 5)
                 return std::string("所以a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000<pause>");
             return std::string("所以a=");
         },
         {}, "3 ", kFromFirst},

        // Convolution menu and the full-sequence screen.
        {"ConvolutionMenuKey", "8\n", "\t请输入序号：", Read::key, false, "0\n",
         [=](const std::string& t) {
             switch (key(t)) {
                 case '0': return menu + farewell;
                 case '1': return kWelcome + kLengthM;
                 default: return kConvolutionMenu + menu;
             }
         }},
        {"FullLengthM", "8\n1\n", kLengthM, Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0") return kSamplesX + kLengthN + kSamplesH;
             if (t == "1e308") return kSamplesX + kNotANumber + kLengthN;
             return kSamplesX;
         }},
        {"FullSampleX", "8\n1\n1\n", kSamplesX, Read::value, false, "1\n1\n1\n",
         [](const std::string& t) {
             return kLengthN + kSamplesH + "<clear>\t序列1是:x(n)={" + fixed(value(t), 2) +
                    ",}\n\t序列2是:h(n)={1.00,}\n" + points_prompt(1);
         }},
        {"FullLengthN", "8\n1\n1\n2\n", kLengthN, Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0")
                 return kSamplesH + "<clear>\t序列1是:x(n)={2.00,}\n\t序列2是:h(n)={}\n" +
                        points_prompt(0);
             if (t == "1e308")
                 return kSamplesH + kNotANumber + "<clear>\t序列1是:x(n)={2.00,}\n" +
                        "\t序列2是:h(n)={1.00,}\n" + points_prompt(1);
             return kSamplesH;
         }},
        {"FullSampleH", "8\n1\n1\n2\n1\n", kSamplesH, Read::value, false, "4\n",
         [](const std::string& t) {
             return "<clear>\t序列1是:x(n)={2.00,}\n\t序列2是:h(n)={" + fixed(value(t), 2) +
                    ",}\n" + points_prompt(1);
         }},
        // L below the longer length starts the screen again; "e308" after an L of 1 is
        // dropped with the rest of the line once the product is shown.
        {"FullPoints", "8\n1\n1\n2\n1\n3\n", points_prompt(1), Read::int_, false, "1\n0\n",
         [](const std::string& t) {
             if (t == "0" || t == "-1") return kRight + kBadPoints + kWelcome;
             std::string shown = kRight + convolution_1x1(2, 3) + kToPlot + kRepeat;
             if (t == "100000000") return kTooLarge + shown;
             return shown;
         }},
        // The plot closes at the first '0' of a line (the character after it is dropped) and
        // is drawn again for every other character; "Y" then asks for L again.
        {"StemPlotKey", "8\n1\n1\n2\n1\n3\n1\n", kToPlot, Read::key, false, "0\nY\n",
         [](const std::string& t) {
             if (t.find('0') != std::string::npos) return kRepeat + "<pause>" + kConvolutionMenu;
             return kRepeat + "<clear>" + points_prompt(1);
         }},
        {"FullRepeat", "8\n1\n1\n2\n1\n3\n1\n0\n", kRepeat, Read::key, false, "0\n",
         [=](const std::string&) { return "<pause>" + kConvolutionMenu + menu; }},

        // The segmented screen. After the question the length is read from the rest of its
        // line, as after a menu key.
        {"SegmentedQuestion", "8\n2\n", kDemo, Read::key, false, "2\n",
         [](const std::string& t) {
             if (t == "100000000") return kLengthA + kSequence1 + kOwnM;  // key '1', a = 0
             if (t == "99999999999") return kLengthA + kOutOfRange + kSequence1;
             if (t == "中") return kLengthA + hinted(kNotANumber, kHintWide) + kSequence1;
             if (t == "1e308" || t == "inf" || t == "nan")
                 return kLengthA + kNotANumber + kSequence1;
             return kLengthA + kSequence1;  // "-1": key '-', a = 1
         }},
        {"SegmentedDemoLength", "8\n2\nY\n", kDemoM, Read::int_, false, "8\n",
         [](const std::string& t) {
             if (t == "0" || t == "-1") return kSegmentTooShort + kLength2;
             if (t == "100000000") return kTooLarge + kLength2;
             if (t == "1e308") return kLength2 + kNotANumber + kSequence2;
             return kLength2;
         }},
        {"SegmentedLengthA", "8\n2\nN\n", kLengthA, Read::size, false, "2\n",
         [](const std::string& t) {
             if (t == "0") return kSequence1 + kOwnM + kLength2;
             if (t == "1e308") return kSequence1 + kNotANumber + kOwnM;
             return kSequence1;
         }},
        {"SegmentedSampleX", "8\n2\nN\n1\n", kSequence1, Read::value, false, "4\n",
         [](const std::string&) { return kOwnM; }},
        {"SegmentedLengthM", "8\n2\nN\n1\n5\n", kOwnM, Read::int_, false, "1\n",
         [](const std::string& t) {
             if (t == "0" || t == "-1") return kSegmentTooShort + kLength2;
             if (t == "100000000") return kTooLarge + kLength2;
             if (t == "1e308") return kLength2 + kNotANumber + kSequence2;
             return kLength2;
         }},
        {"SegmentedLengthN", "8\n2\nN\n1\n5\n1\n", kLength2, Read::size, false, "1\n",
         [](const std::string& t) {
             if (t == "0")  // L = 0: empty factors, an empty product
                 return kSequence2 + "\n\t卷积矩阵是：\n\t\n卷积矩阵是：\n\t" + kProduct +
                        "<pause><clear>" + kToPlot;
             if (t == "1e308") return kSequence2 + kNotANumber + convolution_1x1(5, 1) + kToPlot;
             return kSequence2;
         }},
        {"SegmentedSampleH", "8\n2\nN\n1\n5\n1\n1\n", kSequence2, Read::value, false, "4\n",
         [](const std::string& t) { return convolution_1x1(5, value(t)) + kToPlot; }},
    };
}

struct Row {
    Prompt prompt;
    Answer answer;
};

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const Prompt& p : prompts())
        for (int a = 0; a < kAnswers; ++a) all.push_back({p, static_cast<Answer>(a)});
    return all;
}

// The sign of a NaN says nothing, and which one an expression gives depends on how the
// compiler arranges it: "-nan" and "nan" compare equal.
std::string without_nan_signs(std::string s) {
    for (std::size_t at; (at = s.find("-nan")) != std::string::npos;) s.erase(at, 1);
    return s;
}

struct Session {
    std::string output;
    bool cut = false;  // the output limit was reached
};

Session run(const std::string& input) {
    MemoryConsole mc(input);
    mc.max_output = 1 << 22;
    Console* before = current_console();
    set_console(&mc);
    Session r;
    try {
        main_menu_session();
    } catch (const EndOfInput&) {
    } catch (const ConsoleLimitReached&) {
        r.cut = true;
    }
    set_console(before);
    r.output = mc.output();
    return r;
}

class BadInput : public ::testing::TestWithParam<Row> {
protected:
    // Sizes beyond 64 MiB are too large, whatever this machine has.
    void SetUp() override { set_memory_budget(64 << 20); }
    void TearDown() override { set_memory_budget(-1); }
};

TEST_P(BadInput, AtEveryPrompt) {
    const Prompt& p = GetParam().prompt;
    const Answer a = GetParam().answer;
    Session before = run(p.reach);
    ASSERT_FALSE(before.cut);
    ASSERT_TRUE(before.output.ends_with(p.shown))
        << "the input ended but the prompt was not the last thing shown:\n"
        << before.output;
    if (a == kEndOfInput) return;  // as run(reach) has shown: the session ended there

    const std::string answer = typed(p, a);
    const bool refused = !refusal(p.read, a).empty();
    Session after = run(p.reach + answer + "\n" + (refused ? p.again : "") + p.cont);
    bool may_be_long = std::find(p.long_runs.begin(), p.long_runs.end(), a) != p.long_runs.end();
    EXPECT_TRUE(!after.cut || may_be_long) << "output without end after \"" << answer << '"';
    ASSERT_EQ(after.output.substr(0, before.output.size()), before.output);
    std::string reaction = without_nan_signs(expected(p, a));
    std::string shown = without_nan_signs(after.output.substr(before.output.size()));
    EXPECT_EQ(shown.substr(0, reaction.size()), reaction) << "answer: \"" << answer << '"';
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.prompt.name << " <- \"" << typed(r.prompt, r.answer) << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()), [](const auto& info) {
    return std::string(info.param.prompt.name) + "_" + kAnswerTexts[info.param.answer].name;
});

}  // namespace
