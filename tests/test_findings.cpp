// Inputs that once broke numkit, each the smallest one that showed the fault. Most faults of
// this kind show only under the AddressSanitizer build of the suite (make test runs both).
#include <gtest/gtest.h>

#include <string>

#include "linalg/matrix_menu.h"
#include "tests/dialogue.h"

namespace {

std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Matrices are printed in 64 KiB pieces written in place. Rows without columns add only a
// line end each, and enough of them ran past the end of the piece's buffer: 66000 rows of A
// (66000 x 0) and of the product with B (0 x 1).
TEST(Findings, ManyRowsWithoutColumnsArePrintedInPieces) {
    const int rows = 66000;
    std::string out = dialogue(std::to_string(rows) + " 0\n0 1\n", multiply_screen);
    std::string expected =
        "你刚输入的A矩阵是：\n" + repeated("\n", rows) + "请输入B矩阵：\n你刚输入的B矩阵是：\n" +
        "AxB矩阵结果是di=：\n" + repeated("0.000000  \n", rows) + "<pause><pause>";
    ASSERT_TRUE(out.ends_with(expected)) << out.substr(0, 400);
}

}  // namespace
