#include "record/types/stage.h"
#include "record/queries/stage_completion.h"

#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorl {
namespace {

using testing::failureOf;

TEST(Stage, ParseReadsTheWordOfItsKind)
{
    EXPECT_EQ(Stage::parse(StageSubjectKind::release, "build"), Stage::release(ReleaseStage::build));
    EXPECT_EQ(Stage::parse(StageSubjectKind::story, "build"), Stage::story(StoryStage::build));
    EXPECT_EQ(Stage::parse(StageSubjectKind::epic, "phases"), Stage::epic(EpicStage::phases));
    EXPECT_NE(Stage::story(StoryStage::build), Stage::release(ReleaseStage::build));
    EXPECT_NE(Stage::story(StoryStage::gate), Stage::epic(EpicStage::gate));
}

TEST(Stage, ParseRefusesAWordOutsideItsKind)
{
    struct Case {
        StageSubjectKind kind;
        const char *raw;
        const char *expected;
    };
    const Case cases[] = {
        {StageSubjectKind::epic, "draft", "'draft' is not an epic stage."},
        {StageSubjectKind::story, "Draft", "'Draft' is not a story stage."},
        {StageSubjectKind::story, " draft", "' draft' is not a story stage."},
        {StageSubjectKind::release, "gate", "'gate' is not a release stage."},
        {StageSubjectKind::release, "", "'' is not a release stage."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf([&] { Stage::parse(c.kind, c.raw); }), c.expected);
}

TEST(Stage, StoresItsOwnWordWithTitleAndPlace)
{
    struct Case {
        Stage stage;
        StageSubjectKind kind;
        std::string_view raw;
        std::string_view title;
        int place;
    };
    const Case cases[] = {
        {Stage::story(StoryStage::draft), StageSubjectKind::story, "draft", "Draft", 1},
        {Stage::story(StoryStage::merged), StageSubjectKind::story, "merged", "Merged", 6},
        {Stage::epic(EpicStage::queued), StageSubjectKind::epic, "queued", "Queued", 2},
        {Stage::epic(EpicStage::retro), StageSubjectKind::epic, "retro", "Retro", 5},
        {Stage::release(ReleaseStage::released), StageSubjectKind::release, "released", "Released", 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.stage.subjectKind(), c.kind);
        EXPECT_EQ(c.stage.rawValue(), c.raw);
        EXPECT_EQ(c.stage.title(), c.title);
        EXPECT_EQ(c.stage.place(), c.place);
    }
    EXPECT_EQ(title(EpicStage::proposal), "Proposal");
    EXPECT_EQ(Stage::epic(EpicStage::gate).storyStage(), std::nullopt);
    EXPECT_EQ(Stage::epic(EpicStage::gate).epicStage(), EpicStage::gate);
}

TEST(Stage, AllListsTheStagesOfAKindInPassingOrder)
{
    const std::vector<Stage> release = Stage::all(StageSubjectKind::release);
    ASSERT_EQ(release.size(), 5u);
    EXPECT_EQ(release.front(), Stage::release(ReleaseStage::planned));
    EXPECT_EQ(release.back(), Stage::release(ReleaseStage::released));
    EXPECT_EQ(Stage::all(StageSubjectKind::story).size(), 6u);
}

TEST(Stage, HashingTellsKindsApart)
{
    const std::unordered_set<Stage> stages{Stage::story(StoryStage::build), Stage::release(ReleaseStage::build),
                                           Stage::story(StoryStage::build)};
    EXPECT_EQ(stages.size(), 2u);
    const QUuid id = QUuid::createUuid();
    const std::unordered_set<StageSubject> subjects{StageSubject::story(id), StageSubject::epic(id),
                                                    StageSubject::story(id)};
    EXPECT_EQ(subjects.size(), 2u);
    EXPECT_EQ(StageSubject::release(id).kind(), StageSubjectKind::release);
    EXPECT_EQ(StageSubject::release(id).id(), id);
    EXPECT_NE(StageSubject::story(id), StageSubject::story(QUuid::createUuid()));
}

StageCompletion completed(Stage stage)
{
    return StageCompletion(stage, QUuid::createUuid(), Date{}, Party::quorl());
}

std::vector<StageCompletion> completedStory(std::initializer_list<StoryStage> stages)
{
    std::vector<StageCompletion> completions;
    for (const StoryStage stage : stages)
        completions.push_back(completed(Stage::story(stage)));
    return completions;
}

TEST(Stage, CurrentIsTheFirstStageWithoutALiveCompletion)
{
    using S = StoryStage;
    EXPECT_EQ(Stage::current(StageSubjectKind::story, {}), Stage::story(S::draft));
    EXPECT_EQ(Stage::current(StageSubjectKind::epic, {}), Stage::epic(EpicStage::proposal));
    EXPECT_EQ(Stage::current(StageSubjectKind::release, {}), Stage::release(ReleaseStage::planned));
    EXPECT_EQ(Stage::current(StageSubjectKind::story,
                             completedStory({S::draft, S::subtasks, S::build, S::review, S::gate, S::merged})),
              std::nullopt);
    EXPECT_EQ(Stage::current(StageSubjectKind::story, completedStory({S::draft, S::build})),
              Stage::story(S::subtasks));
    EXPECT_EQ(Stage::current(StageSubjectKind::story, completedStory({S::draft, S::draft})),
              Stage::story(S::subtasks));
}

TEST(Stage, CurrentIgnoresVoidedDeletedAndForeignCompletions)
{
    std::vector<StageCompletion> completions = completedStory({StoryStage::draft, StoryStage::subtasks});
    completions[1].voidedAt = Date{};
    EXPECT_EQ(Stage::current(StageSubjectKind::story, completions), Stage::story(StoryStage::subtasks));
    completions[1].voidedAt.reset();
    completions[1].deletedAt = Date{};
    EXPECT_EQ(Stage::current(StageSubjectKind::story, completions), Stage::story(StoryStage::subtasks));
    completions = {completed(Stage::release(ReleaseStage::planned)), completed(Stage::epic(EpicStage::proposal))};
    EXPECT_EQ(Stage::current(StageSubjectKind::release, completions), Stage::release(ReleaseStage::build));
    EXPECT_EQ(Stage::current(StageSubjectKind::story, completions), Stage::story(StoryStage::draft));
}

} // namespace
} // namespace quorl
