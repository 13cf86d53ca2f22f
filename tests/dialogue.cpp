// The texts every in-process dialogue shares: the introduction, a menu pass, the farewell.
#include "tests/dialogue.h"

#include <cstdio>
#include <string>

// Builds the expected screen texts as plain strings, with the delays written inline as markers in
// the order they occur. The menu functions start with a clear marker, while the introduction and
// farewell do not. Each chain begins with a std::string because two bare literals cannot be added
// with +; literals standing side by side are joined before any + applies.
std::string intro_text() {
    return std::string("<colour>\n\t\t\t亲!欢迎使用本程序哦\n\n") + "<wait 500>" + kNameLine +
           "<wait 500>\t\t这是我的业余之作，希望大家多提宝贵意见！\n\n" + "<wait 500>" +
           kContactLine + "<wait 500>" + kGroupLine +
           "<wait 500>\n\n\n\t\t\t\tGO\tGO\n\n\n\n\n\t\t\t\tGO\tGO\n<wait 300>";
}

// The waits shrink down the screen, from 20 after the heading to 1 after the closing border, so
// each row carries its own number.
std::string menu_pass() {
    const char* border = "\t\t - - - - - - - - - - - - - - - - - - - - - -\n";
    return std::string("<clear>\n\t\t        欢迎使用本程序,本程序的功能有：\n<wait 20>") + border +
           "<wait 17>"
           "\t\t|\t1: 任意阶行列式值的计算             |\n<wait 15>"
           "\t\t|\t2: 一元高次方程的解                 |\n<wait 15>"
           "\t\t|\t3: 非齐次线性组的解                 |\n<wait 12>"
           "\t\t|\t4: 高阶系统 劳斯判据稳定性分析      |\n<wait 10>"
           "\t\t|\t5: 高阶系统 霍尔维兹判据稳定性分析  |\n<wait 8>"
           "\t\t|\t6: (统计学)最小二估乘与线性系数分析 |\n<wait 5>"
           "\t\t|\t7: 矩阵运算分析                     |\n<wait 4>"
           "\t\t|\t8: 离散序列DFT变换,循环/线性卷积分析|\n<wait 3>"
           "\t\t|\t9: 联系我！(作者信息)               |\n<wait 2>"
           "\t\t|\t0: 退出                             |\n<wait 2>" +
           border + "<wait 1>" + kSignatureLine +
           "\t\t目前只开放1,2,3,5,6,7,8功能 请输入前面数字,选择相关功能：";
}

std::string farewell_text() {
    return std::string("\n\t\t\t亲!再见了\n\n<wait 1500>") + kContactLine + "<wait 1500>" +
           kGroupLine + "<wait 1500>" + kAuthorLine + "<wait 1500>";
}

namespace {
// Shared by the two sub-menus only; menu_pass() holds its own copy, so a change here does not
// reach the main menu.
const char kSubMenuBorder[] = "\t\t - - - - - - - - - - - - - - - - - - - - - -\n";
}

std::string matrix_menu_text() {
    return std::string("<clear>") + kSubMenuBorder +
           "\t\t|\t: 欢迎使用,矩阵分析系统             |\n"
           "\t\t|\t: 1：矩阵乘法分析                   |\n"
           "\t\t|\t: 2：方阵的乘方                     |\n"
           "\t\t|\t: 3：逆矩阵分析                     |\n"
           "\t\t|\t: 4：A逆乘B矩阵分析                 |\n"
           "\t\t|\t: 0：退出                           |\n" +
           kSubMenuBorder + "\t若输入0则退出该系统\n\t请输入功能序号：";
}

std::string convolution_menu_text() {
    return std::string("<clear>") + kSubMenuBorder +
           "\t\t|\t: 欢迎使用,离散序列卷积分分析系统   |\n"
           "\t\t|\t: 1:完整计算X(n)循环卷积分          |\n"
           "\t\t|\t: 2:分段计算计算循环卷积分          |\n"
           "\t\t|\t: 0：退出                           |\n" +
           kSubMenuBorder + "\t请输入序号：";
}

// Seventeen significant digits bring any finite double back unchanged when parsed: 0.1 becomes
// "0.10000000000000001 ". The longest such text, about 25 characters, fits buf. An empty vector
// gives an empty string.
std::string typed_numbers(const std::vector<double>& v) {
    std::string s;
    char buf[40];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%.17g ", x);
        s += buf;
    }
    return s;
}
