#include "support/views/view_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST_F(ViewFixture, MakesRuntimesWithTheirEntriesOnTheFixturesProjectAndClock)
{
    const auto runtime = this->runtime("Checkout flow", {entry("1", "You", "Plan it"), entry("2", "Assistant", "Planned.")});
    EXPECT_EQ(runtime->record().title, "Checkout flow");
    EXPECT_EQ(runtime->record().project, projectRoot.string());
    EXPECT_EQ(runtime->record().created, now);
    ASSERT_EQ(runtime->entries().size(), 2u);
    EXPECT_EQ(runtime->entries()[1].text, "Planned.");
    EXPECT_EQ(addStory("Pay by card").title, "Pay by card");
    EXPECT_EQ(&root(), &root());
}

} // namespace
} // namespace quorl::testing
