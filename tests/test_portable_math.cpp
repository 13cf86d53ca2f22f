// numkit's own cos and exp: the correctly rounded value (from mpmath at 300 bits) for the
// arguments the demonstration and the icon use, for cases glibc rounds the wrong way, and at
// the edges of the ranges. The same table passes in the Windows test program.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/portable_math.h"
#include "platform/power_of_two.h"

namespace {

struct Known {
    double x, value;
};

}  // namespace

TEST(PortableMath, CosIsCorrectlyRounded) {
    const Known cases[] = {
        {0x0.0p+0, 0x1.0000000000000p+0},
        {0x1.e28c72949d05ap-1, 0x1.2cf230b70f476p-1},    // the demonstration's pi n / 10, n = 3
        {0x1.55ce267e99e3fp+4, -0x1.9e3772899301ep-1},   // its 2 pi n / 5, n = 17
        {0x1.88121d18bf948p+3, 0x1.e6f0df097e342p-1},    // n = 39
        {0x1.2000000000000p+2, -0x1.afb5b54583d6ap-3},   // the icon's 0.9 i, i = 5
        {0x1.5798ee2308c3ap-27, 0x1.0000000000000p+0},
        {-0x1.4000000000000p+1, -0x1.9a2f7ef858b7dp-1},
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},   // the double nearest pi/2
        {0x1.f400000000000p+9, 0x1.1ff026793f1bbp-1},
        {0x1.e240c9fbe76c9p+16, 0x1.a74d27c41b22ap-5},
        // glibc 2.36 is one ulp off on these.
        {-0x1.7d3edc9868297p+6, 0x1.f160c95543a6dp-2},
        {-0x1.cf4c4735b4902p+5, 0x1.a55a893a17e9fp-3},
        {-0x1.a289ef71ab380p-1, 0x1.5e3f5b6dd73efp-1},
    };
    for (const Known& c : cases) EXPECT_EQ(portable_cos(c.x), c.value) << std::hexfloat << c.x;
    // The same both sides of zero; NaN outside the domain.
    EXPECT_EQ(portable_cos(-0x1.e28c72949d05ap-1), 0x1.2cf230b70f476p-1);
    EXPECT_TRUE(std::isnan(portable_cos(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(portable_cos(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(portable_cos(0x1p31)));
}

TEST(PortableMath, ExpIsCorrectlyRounded) {
    const Known cases[] = {
        {0x0.0p+0, 0x1.0000000000000p+0},
        {-0x1.147ae147ae148p-1, 0x1.2a5dfa9b7eb07p-1},   // the icon's -0.18 i, i = 3
        {-0x1.428f5c28f5c29p+0, 0x1.2276337cc7eabp-2},   // i = 7
        {0x1.0000000000000p+0, 0x1.5bf0a8b145769p+1},
        {-0x1.0000000000000p+0, 0x1.78b56362cef38p-2},
        {0x1.5e00000000000p+9, 0x1.d945df4f8ec8ep+1009},
        {-0x1.5e00000000000p+9, 0x1.14f2b0fb9307fp-1010},
        {0x1.b7cdfd9d7bdbbp-34, 0x1.000000006df38p+0},
        {0x1.4800000000000p+4, 0x1.7d6c4f0bcdd5cp+29},
        {-0x1.7400000000000p+9, 0x0.0000000000002p-1022},  // subnormal
        // glibc 2.36 is one ulp off on these.
        {-0x1.8428888a46ce6p+8, 0x1.010c702f9c49cp-560},
        {0x1.0c8c0ef093410p+8, 0x1.5944a94bcc5c9p+387},
        {-0x1.ee509c371515ap+7, 0x1.583826d1c4146p-357},
    };
    for (const Known& c : cases) EXPECT_EQ(portable_exp(c.x), c.value) << std::hexfloat << c.x;
    EXPECT_EQ(portable_exp(710.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(portable_exp(-746.0), 0.0);
    EXPECT_EQ(portable_exp(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(portable_exp(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(portable_exp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(PowerOfTwo, ScalingIsExactUntilTheResultIsSubnormal) {
    struct Case {
        double x;
        long long k;
        double value;
    };
    const Case cases[] = {
        {0x1.8p+0, 0, 0x1.8p+0},
        {0x1.fffffffffffffp-1, 1024, 0x1.fffffffffffffp+1023},      // the largest double
        {0x1.0p-1074, 2097, 0x1.0p+1023},                            // three steps up
        {0x1.0p+1023, -2097, 0x1.0p-1074},                           // three steps down
        {0x1.8p+0, 1024, std::numeric_limits<double>::infinity()},
        {0x1.8p+0, -1074, 0x1.0p-1073},                              // 1.5 ulp: ties to even
        {0x1.4p+0, -1074, 0x1.0p-1074},
        {0x1.3p+0, -1070, 0x1.3p-1070},                              // subnormal, exact
        {-0x1.0p+0, -1076, -0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale_by_power_of_two(c.x, c.k), c.value) << std::hexfloat << c.x << " " << c.k;
    EXPECT_TRUE(std::signbit(scale_by_power_of_two(-0x1.0p+0, -1076)));
}
