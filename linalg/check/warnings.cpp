// The warning texts of linalg/check/warnings.h.
#include "linalg/check/warnings.h"

#include <cmath>
#include <cstdio>

const char kWarningReplaced[] =
    "警告：顺序消元的主元过小，损失了精度，以上结果已改用列主元消元重新计算！\n";
const char kWarningSingularCalledRegular[] =
    "警告：该矩阵是奇异的，顺序消元因舍入误差把它当作了非奇异矩阵，其结果不可信！\n";
const char kWarningRegularCalledSingular[] =
    "警告：该矩阵并非奇异，顺序消元误判它为奇异，以上结果由列主元消元算出！\n";
const char kWarningBeyondRange[] = "警告：部分结果超出了双精度数的范围，以上结果可能不准确！\n";
const char kWarningExactSmallPivot[] =
    "警告：顺序消元的主元过小，损失了精度，以上结果已改为按输入的数精确算出的值！\n";
const char kWarningExactRounding[] =
    "警告：顺序消元的舍入误差使结果不准（主元并不过小），以上结果已改为按输入的数精确算出的值！\n";
const char kWarningExactRange[] =
    "警告：顺序消元的中间结果超出了双精度数的范围，以上结果已改为按输入的数精确算出的值！\n";
const char kWarningExactRegularCalledSingular[] =
    "警告：该矩阵并非奇异，顺序消元误判它为奇异，以上结果按输入的数精确算出！\n";
const char kWarningNearlySingular[] =
    "警告：列主元消元发现该矩阵奇异或接近奇异，以上结果不可信！\n";

std::string ill_conditioned(double kappa) {
    char text[300];
    // From about 1e6 on, a change in the typed numbers' last digits (or the rounding of a
    // decimal to binary) moves the printed digits: that is what the user must know.
    if (kappa >= kSensitiveCondition)
        std::snprintf(text, sizeof text,
                      "警告：矩阵的条件数约为%.1e，结果对输入的数据十分敏感（数据稍有改变，结果就会明显改变），以上结果不可全信！\n",
                      kappa);
    else
        std::snprintf(text, sizeof text,
                      "警告：矩阵的条件数约为%.1e，以上结果的后几位数字可能不准！\n", kappa);
    return text;
}

std::string overflowed(const Scaled& d) {
    const double l = d.log10_abs();
    double exponent = std::floor(l);
    double mantissa = std::pow(10.0, l - exponent);
    if (mantissa >= 9.9999999995) {
        mantissa /= 10;
        exponent += 1;
    }
    char text[200];
    std::snprintf(text, sizeof text, "警告：行列式的值超出了双精度数的范围，约为%s%.8fe+%.0f！\n",
                  d.m.hi < 0 ? "-" : "", mantissa, exponent);
    return text;
}
