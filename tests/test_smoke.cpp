// The shortest session: 0 at the menu, then the farewell.
#include <gtest/gtest.h>

#include "tests/dialogue.h"

TEST(Session, ZeroAtTheMenuPlaysTheFarewell) {
    EXPECT_EQ(session("0\n"), intro_text() + menu_pass() + farewell_text());
}
