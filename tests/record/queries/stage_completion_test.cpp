#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

StageCompletion completionOf(const Stage &stage)
{
    return StageCompletion(stage, sample::itemID(), at("2026-03-05T15:00:00.000Z"), Party::quorl());
}

TEST(StageCompletion, StoresTheKindBesideTheStagesOwnWord)
{
    struct Case {
        Stage stage;
        const char *kind;
        const char *word;
    };
    const Case cases[] = {
        {Stage::epic(EpicStage::gate), "epic", "gate"},
        {Stage::story(StoryStage::gate), "story", "gate"},
        {Stage::release(ReleaseStage::build), "release", "build"},
        {Stage::story(StoryStage::build), "story", "build"},
    };
    for (const Case &c : cases) {
        const Row row = storedRow(completionOf(c.stage));
        EXPECT_EQ(row.value("subject_kind"), SQLValue(c.kind));
        EXPECT_EQ(row.value("stage"), SQLValue(c.word));
        EXPECT_EQ(StageCompletion::schema.decode(row).stage, c.stage) << c.kind << " " << c.word;
    }
}

TEST(StageCompletion, ReadsTheStageInTheKindOfItsRow)
{
    const Row row = withValue(storedRow(completionOf(Stage::story(StoryStage::draft))), "stage", SQLValue("phases"));
    EXPECT_EQ(decodingFailure<StageCompletion>(row), "'phases' is not a story stage.");
    EXPECT_EQ(StageCompletion::schema.decode(withValue(row, "subject_kind", SQLValue("epic"))).stage,
              Stage::epic(EpicStage::phases));
    EXPECT_EQ(decodingFailure<StageCompletion>(withValue(row, "subject_kind", SQLValue())),
              "stage_completions.subject_kind is not present.");
}

TEST(StageCompletion, ReadsWhoCompletedItAndWritesConversationsInLowerCase)
{
    const Row row = storedRow(completionOf(Stage::story(StoryStage::draft)));
    EXPECT_EQ(StageCompletion::schema.decode(withValue(row, "completed_by", SQLValue("person"))).completedBy,
              Party::person());
    EXPECT_EQ(StageCompletion::schema.decode(row).completedBy, Party::quorl());
    const StageCompletion byConversation = StageCompletion::schema.decode(
        withValue(row, "completed_by", SQLValue("0A11C0DE-0000-4000-8000-000000000007")));
    EXPECT_EQ(byConversation.completedBy, Party::conversation(sample::conversationID()));
    EXPECT_EQ(storedRow(byConversation).value("completed_by"), SQLValue("0a11c0de-0000-4000-8000-000000000007"));
}

TEST(StageCompletion, IsLiveUntilVoidedOrDeleted)
{
    StageCompletion completion = sample::bareStageCompletion();
    EXPECT_TRUE(completion.isLive());
    EXPECT_EQ(completion.subjectKind(), StageSubjectKind::story);
    completion.deletedAt = at("2026-03-06T09:00:00.000Z");
    EXPECT_FALSE(completion.isLive());
    EXPECT_FALSE(sample::fullStageCompletion().isLive());
    StageCompletion voided = sample::bareStageCompletion();
    StageCompletion standing = voided;
    voided.voidedAt = at("2026-03-06T09:00:00.000Z");
    EXPECT_NE(voided, standing);
}

} // namespace
} // namespace quorl
