// A known answer for the least-squares screen: the Norris data of the NIST Statistical
// Reference Datasets (StRD), Linear Regression, "Norris" (lower difficulty; public reference
// data, 36 ozone calibration points, certified to 15 digits), kept in tests/data/norris.txt
// with its certified intercept, slope and R-squared in the header.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stats/least_squares.h"
#include "tests/dialogue.h"

namespace {

struct Norris {
    std::vector<std::string> x, y;  // as the file writes them
    double intercept = 0, slope = 0, r_squared = 0;
};

// The certified value on the header line that starts with `name`.
double certified(const std::string& line, const char* name) {
    std::size_t at = line.find(name);
    return at == std::string::npos ? NAN : std::stod(line.substr(at + std::string(name).size()));
}

Norris read_norris() {
    Norris data;
    std::ifstream in(std::string(NUMKIT_SOURCE_DIR) + "/tests/data/norris.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            if (line.find("B0 (intercept)") != std::string::npos)
                data.intercept = certified(line, "B0 (intercept)");
            if (line.find("B1 (slope)") != std::string::npos)
                data.slope = certified(line, "B1 (slope)");
            if (line.find("R-squared") != std::string::npos)
                data.r_squared = certified(line, "R-squared");
            continue;
        }
        std::istringstream fields(line);
        std::string x, y;
        if (fields >> x >> y) {
            data.x.push_back(x);
            data.y.push_back(y);
        }
    }
    return data;
}

std::string four_decimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// x as the file writes it, moved by a whole number: "338.8" and 1e6 give "1000338.8".
std::string shifted(const std::string& x, long long offset) {
    std::size_t dot = x.find('.');
    long long whole = std::stoll(x.substr(0, dot));
    return std::to_string(whole + offset) + (dot == std::string::npos ? "" : x.substr(dot));
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += e + " ";
    return s;
}

}  // namespace

TEST(NorrisKnownAnswer, TheFitPrintsTheCertifiedValuesToEveryDigitShown) {
    Norris d = read_norris();
    ASSERT_EQ(d.x.size(), 36u);
    ASSERT_EQ(d.y.size(), 36u);
    ASSERT_FALSE(std::isnan(d.intercept) || std::isnan(d.slope) || std::isnan(d.r_squared));

    // The slope is positive, so r is the positive root of R-squared.
    std::string a = four_decimals(d.intercept), b = four_decimals(d.slope),
                r = four_decimals(std::sqrt(d.r_squared));

    std::string input = "1\n36\n" + joined(d.x) + "\n" + joined(d.y) + "\n";
    std::string out = dialogue(input, statistics_menu);
    std::string result = "请输入第二列系数（Y）所以a=" + a + "  b=" + b + "  r=" + r + "\n\ty=" + b + "x+" + a + "<pause>";
    ASSERT_GE(out.size(), result.size());
    EXPECT_EQ(out.substr(out.size() - result.size()), result);
}

// The same data with x moved by 1e6, 1e7 and 1e8: the slope and r stay the certified ones and
// the intercept moves by the slope times the offset. The raw sums cancel there (at 1e6 they
// already put the intercept 0.0035 off), so the line from the deviations is printed, warned.
TEST(NorrisKnownAnswer, MovedFarFromZeroTheCarefulLinePrintsTheCertifiedValues) {
    Norris d = read_norris();
    ASSERT_EQ(d.x.size(), 36u);
    for (long long offset : {1000000LL, 10000000LL, 100000000LL}) {
        std::vector<std::string> x;
        for (const std::string& v : d.x) x.push_back(shifted(v, offset));
        std::string a = four_decimals(d.intercept - d.slope * static_cast<double>(offset)),
                    b = four_decimals(d.slope), r = four_decimals(std::sqrt(d.r_squared));
        std::string out = dialogue("1\n36\n" + joined(x) + "\n" + joined(d.y) + "\n", statistics_menu);
        std::string result = "请输入第二列系数（Y）所以a=" + a + "  b=" + b + "  r=" + r +
                             "\n\ty=" + b + "x+" + a +
                             "\n警告：数据的原始和相消，结果已按离差重新计算！<pause>";
        ASSERT_GE(out.size(), result.size());
        EXPECT_EQ(out.substr(out.size() - result.size()), result) << offset;
    }
}
