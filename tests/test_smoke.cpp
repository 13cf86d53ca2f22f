/*
 * Compares a whole session's output exactly, so any extra text fails.
 */
#include <gtest/gtest.h>

#include "tests/dialogue.h"

TEST(Session, ZeroAtTheMenuPlaysTheFarewell) {
    EXPECT_EQ(session("0\n"), intro_text() + menu_pass() + farewell_text());
}
