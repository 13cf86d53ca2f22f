// Integer powers, real powers and the modulus against exact values, and the power lanes of
// every width.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "linalg/kernel_sizes.h"
#include "platform/cpu.h"
#include "poly/integer_power.h"
#include "platform/portable_math.h"
#include "tests/python_reference.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("PowerLanes.*");

namespace {

std::string hex(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// Same bits, signed zeros and NaN's sign included.
void expect_bits(double got, double want, const std::string& what) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << what << ": got " << hex(got) << ", want " << hex(want);
}

// The exact power x^i as a fraction, rounded once by Python's own correctly rounded
// integer division; overflow is an infinity of the power's sign.
const char kExactPower[] = R"(import math, sys
from fractions import Fraction
for line in sys.stdin:
    x, i = line.split()
    x = float.fromhex(x); i = int(i)
    try:
        if i == 0 or math.isinf(x): raise OverflowError
        v = float(Fraction(x) ** i)
        if v == 0 and i % 2: v = math.copysign(0.0, x)
    except OverflowError:
        v = 1.0 if i == 0 else float("-inf") if x < 0 and i % 2 else float("inf")
    print(v.hex())
)";

}  // namespace

TEST(IntegerPower, SpecialValuesAsPowHasThem) {
    const double inf = INFINITY;
    struct Case {
        double x;
        long long i;
        double want;
    } cases[] = {
        {0.0, 0, 1},       {NAN, 0, 1},          {-inf, 0, 1},        {0.0, 3, 0.0},
        {-0.0, 3, -0.0},   {-0.0, 2, 0.0},       {inf, 5, inf},       {-inf, 5, -inf},
        {-inf, 4, inf},    {-2, 3, -8},          {2, 1024, inf},      {-2, 1025, -inf},
        {0.5, 1074, 0x1p-1074},
        {0.5, 1075, 0.0},  {-0.5, 1075, -0.0},   {0x1p-1074, 1, 0x1p-1074},
        {0x1p-1074, 2, 0}, {7, 18, 1628413597910449.0},
        // 3^34 / 2^34 has 54 significant bits ending in 1: a tie, rounded to even.
        {1.5, 34, 0x1.d9fe779881944p+19},
        // 1.5^(-...) below half the smallest subnormal rounds to zero; just above, up to it.
        {0x1.6a09e667f3bcdp-538, 2, 0x1p-1074},
        // glibc's pow gives 0x1.aa72865b8da26p+358 here, one unit too low.
        {0x1.00bb1a726390ep+2, 179, 0x1.aa72865b8da27p+358},
    };
    for (const Case& c : cases) {
        std::string what = hex(c.x) + "^" + std::to_string(c.i);
        expect_bits(integer_power(c.x, c.i), c.want, what);
        std::vector<double> powers;
        integer_powers(c.x, static_cast<int>(c.i), powers);
        expect_bits(powers[c.i], c.want, what + " (table)");
    }
    EXPECT_TRUE(std::isnan(integer_power(NAN, 2)));
}

// Random bases over many magnitudes and signs, results from subnormal to overflowing, each
// power checked against the exact power rounded once; the table of powers agrees bit for
// bit with the single powers.
TEST(IntegerPower, CorrectlyRoundedAgainstTheExactPower) {
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> mantissa(1, 2);
    std::vector<std::pair<double, int>> inputs;
    std::string input;
    std::vector<double> powers;
    for (int k = 0; k < 3000; ++k) {
        int n = 1 + static_cast<int>(gen() % 600);
        double x = std::ldexp(mantissa(gen), static_cast<int>(gen() % 41) - 20);
        if (k % 3 == 0) x = std::ldexp(mantissa(gen), static_cast<int>(gen() % 9) - 4);
        if (k % 5 == 0) {  // aim at the ends of the range: x^n near 2^-1074 or 2^1024
            n = 1 + static_cast<int>(gen() % 40);
            double target = gen() % 2 ? -1074.0 + static_cast<double>(gen() % 60) - 20
                                      : 1023.5 + static_cast<double>(gen() % 3);
            x = std::ldexp(mantissa(gen), static_cast<int>(std::floor(target / n)));
        }
        if (gen() % 2) x = -x;
        integer_powers(x, n, powers);
        int i = static_cast<int>(gen() % (n + 1));
        expect_bits(powers[i], integer_power(x, i), hex(x) + "^" + std::to_string(i));
        inputs.emplace_back(x, i);
        input += hex(x) + " " + std::to_string(i) + "\n";
    }
    auto exact = python_lines(kExactPower, input);
    if (!exact) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(exact->size(), inputs.size());
    int pow_differs = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        auto [x, i] = inputs[k];
        double want = std::strtod((*exact)[k].c_str(), nullptr);
        expect_bits(integer_power(x, i), want, hex(x) + "^" + std::to_string(i));
        if (std::pow(x, i) != want) ++pow_differs;
    }
    // For the record: how often the system's pow is the one wrongly rounded.
    RecordProperty("system_pow_differs", pow_differs);
}

// The n-th root behind Bairstow's start factors and the modulus behind its residuals,
// against mpmath at 300 bits rounded once: both correctly rounded on these (the system's pow
// and hypot are not, on about 0.1 % of such inputs).
TEST(PortableMath, RealPowerAndModulusAgainstMpmath) {
    const char script[] = R"(import sys
from mpmath import mp, mpf, sqrt
mp.prec = 300
for line in sys.stdin:
    kind, x, y = line.split()
    x = mpf(float.fromhex(x)); y = mpf(float.fromhex(y))
    v = x ** y if kind == "p" else sqrt(x * x + y * y)
    print(float(v).hex())
)";
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mantissa(1, 2);
    std::string input;
    std::vector<double> ours;
    for (int k = 0; k < 400; ++k) {
        double y = std::ldexp(mantissa(gen), static_cast<int>(gen() % 600) - 300);
        double t = 1.0 / static_cast<double>(3 + gen() % 600);
        input += "p " + hex(y) + " " + hex(t) + "\n";
        ours.push_back(real_power(y, t));
        double re = std::ldexp(mantissa(gen), static_cast<int>(gen() % 200) - 100);
        double im = re * std::uniform_real_distribution<double>(-3, 3)(gen);
        input += "m " + hex(re) + " " + hex(im) + "\n";
        ours.push_back(modulus(re, im));
    }
    auto want = python_lines(script, input);
    if (!want) GTEST_SKIP() << "no /usr/bin/python3 with mpmath";
    ASSERT_EQ(want->size(), ours.size());
    for (std::size_t k = 0; k < ours.size(); ++k)
        expect_bits(ours[k], std::strtod((*want)[k].c_str(), nullptr), "line " + std::to_string(k));
    EXPECT_EQ(modulus(INFINITY, NAN), INFINITY);
    EXPECT_TRUE(std::isnan(modulus(1, NAN)));
    EXPECT_EQ(modulus(0x1p-1074, 0), 0x1p-1074);
    EXPECT_EQ(modulus(3e300, 4e300), 5e300);
    EXPECT_TRUE(std::isnan(real_power(-1, 0.5)));
}

// Runs of powers by each kernel width the processor has (and the portable one), bit for bit
// the single powers: bases near 1 and far from it, of both signs, powers of two (whose
// significand powers are exactly 1), ties (1.5^34), and runs whose results leave the normal
// range for subnormals, zero or infinity part of the way; runs of every length around the
// lane counts, from low powers and from high ones.
TEST(PowerLanes, EveryWidthGivesTheSinglePowers) {
    const CpuInfo machine = kernel_cpu();
    std::vector<CpuInfo> widths;
    // AVX-512, AVX2 with FMA, AVX2 without, portable: each as far as this machine has it.
    for (int w = 0; w < 4; ++w) {
        CpuInfo c = machine;
        c.avx512f = c.avx512f && w == 0;
        c.fma = c.fma && w <= 1;
        c.avx2 = c.avx2 && w <= 2;
        widths.push_back(c);
    }
    std::mt19937_64 gen(20261226);
    std::uniform_real_distribution<double> mantissa(1, 2);
    std::vector<double> bases = {1.5, -1.5, 2, -0.5, 0.75, 1 + 0x1p-52, -(1 - 0x1p-53),
                                 0x1.fffffffffffffp0, 0x1p-1074, 0x1.8p-1060, 3, 10};
    for (int k = 0; k < 300; ++k) {
        double x = std::ldexp(mantissa(gen), static_cast<int>(gen() % 7) - 3);
        if (k % 3 == 0) x = 1 + std::ldexp(mantissa(gen) - 1, -static_cast<int>(gen() % 30));
        if (k % 7 == 0) x = std::ldexp(mantissa(gen), static_cast<int>(gen() % 200) - 100);
        bases.push_back(gen() % 2 ? -x : x);
    }
    std::vector<double> run(1300);
    for (const CpuInfo& cpu : widths) {
        pin_kernel_cpu(cpu);
        for (std::size_t b = 0; b < bases.size(); ++b) {
            const double x = bases[b];
            // Runs from high powers too, as the sums start them at the top.
            int from = static_cast<int>(b % 3 == 1 ? gen() % 3000 : gen() % 40);
            int length = b % 4 == 0 ? static_cast<int>(gen() % 70) + 1
                                    : static_cast<int>(gen() % 1200) + 1;
            int to = from + length - 1;
            integer_power_run(x, from, to, run.data());
            for (int i = from; i <= to; ++i)
                expect_bits(run[i - from], integer_power(x, i),
                            hex(x) + "^" + std::to_string(i) + ", run " + std::to_string(from) +
                                "..." + std::to_string(to) + ", " +
                                (cpu.avx512f ? "AVX-512"
                                 : cpu.avx2 ? (cpu.fma ? "AVX2 with FMA" : "AVX2")
                                            : "portable"));
        }
    }
    pin_kernel_cpu(machine);
}
