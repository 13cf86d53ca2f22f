// The suite's main: GoogleTest's own, but with NUMKIT_TEST_CPU set (and no filter given) only
// the tests marked to run on every processor (NUMKIT_ON_EVERY_CPU, tests/cpu_profiles.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/cpu_profiles.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* cpu = std::getenv("NUMKIT_TEST_CPU");
    if (cpu && *cpu && GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, every_cpu_filter());
    return RUN_ALL_TESTS();
}
