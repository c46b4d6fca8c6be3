#include "conversations/composer/draft_recovery.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

StoredComposerAttachment stored(const std::string &id, const std::string &name)
{
    return {id, name, "image/png", id + "-" + name};
}

TEST(DraftRecoveryTest, OffersTheActionThatCanMendTheProblem)
{
    EXPECT_TRUE(DraftRecovery::of(std::nullopt, false, {}).isEmpty());
    EXPECT_TRUE(DraftRecovery::of(std::nullopt, true, {}).isEmpty());
    EXPECT_EQ(DraftRecovery::of("Saved draft could not be read.", true, {}).problem,
              (DraftRecovery::Problem{"Saved draft could not be read.", "Reload saved draft"}));
    EXPECT_EQ(DraftRecovery::of("Draft and delivery recovery could not be saved. Disk full.", false, {}).problem,
              (DraftRecovery::Problem{"Draft and delivery recovery could not be saved. Disk full.", "Retry save"}));
    const DraftRecovery missing = DraftRecovery::of(std::nullopt, false, {stored("A", "shot.png")});
    EXPECT_FALSE(missing.isEmpty());
    EXPECT_FALSE(missing.problem);
}

TEST(DraftRecoveryTest, RemovingTakesEveryEntryOfThatIdAndKeepsTheOrder)
{
    const std::vector<StoredComposerAttachment> list = {stored("A", "one.png"), stored("B", "two.png"),
                                                        stored("A", "again.png"), stored("C", "three.png")};
    EXPECT_EQ(DraftRecovery::removing(list, "A"),
              (std::vector<StoredComposerAttachment>{stored("B", "two.png"), stored("C", "three.png")}));
    EXPECT_EQ(DraftRecovery::removing(list, "Z"), list);
}

} // namespace
} // namespace quorl
