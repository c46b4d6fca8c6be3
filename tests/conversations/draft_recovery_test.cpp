#include "conversations/draft_recovery.h"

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

TEST(DraftRecoveryTest, OnlyALaterFormatIsSaidToComeFromANewerApp)
{
    const std::pair<std::optional<std::int64_t>, const char *> cases[] = {
        {2, "This draft was saved by a newer native app."},
        {40, "This draft was saved by a newer native app."},
        {0, "This draft file has format version 0, which no native app writes, so it was not read."},
        {-3, "This draft file has format version -3, which no native app writes, so it was not read."},
        {std::nullopt, "This draft file's format version is not a whole number, so it was not read."},
    };
    for (const auto &[version, sentence] : cases)
        EXPECT_EQ(draftVersionRefusal(version), sentence);
}

} // namespace
} // namespace quorl
