#include "record_text_fixture.h"

#include "record/types/prototype.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using RecordTextFormsTest = RecordTextFixture;

TEST_F(RecordTextFormsTest, LabelsStagesOfEachKindOutOfTheirOwnCount)
{
    EXPECT_EQ(LifecycleRecordText::stageLabel(Stage::story(StoryStage::build)), "Build (3 of 6)");
    EXPECT_EQ(LifecycleRecordText::stageLabel(Stage::epic(EpicStage::queued)), "Queued (2 of 5)");
    EXPECT_EQ(LifecycleRecordText::stageLabel(Stage::release(ReleaseStage::deploy)), "Deploy (4 of 5)");
    EXPECT_EQ(LifecycleRecordText::stageLabel(std::nullopt), "done");
}

TEST_F(RecordTextFormsTest, WritesRunsShowsAndEnvironmentsOnOneLine)
{
    GateRun run(GateKind::story, fixedID("1"), "abcdef0123456789", GateRequester::quorl, Date(std::chrono::seconds(90)));
    EXPECT_EQ(LifecycleRecordText::runLine(run), "running on abcdef0, 1970-01-01T00:01:30Z");
    run.result = GateResult::aborted;
    EXPECT_EQ(LifecycleRecordText::runLine(run), "aborted on abcdef0, 1970-01-01T00:01:30Z");

    Show show = showRecord(fixedID("1"), fixedID("2"), fixedID("3"), "The form");
    EXPECT_EQ(LifecycleRecordText::showState(std::nullopt), "not shown yet");
    EXPECT_EQ(LifecycleRecordText::showState(show), "waiting for the person");
    show.verdict = ShowVerdict::directionRight;
    EXPECT_EQ(LifecycleRecordText::showState(show), "direction's right");
    show.verdictNote = "";
    EXPECT_EQ(LifecycleRecordText::showState(show), "direction's right: ");
    show.verdict = ShowVerdict::redirect;
    show.verdictNote = "Try\n  tabs ";
    EXPECT_EQ(LifecycleRecordText::showState(show), "redirected: Try \u00B7 tabs");

    Environment environment = environmentRecord(2, "/work/env-2");
    EXPECT_EQ(LifecycleRecordText::environmentLine(environment),
              "index 2 \u00B7 /work/env-2 \u00B7 branch story/sign-in \u00B7 up");
    environment.branch.reset();
    environment.status = EnvironmentStatus::creating;
    environment.setupLogPath = "/logs/setup-2.log";
    EXPECT_EQ(LifecycleRecordText::environmentLine(environment),
              "index 2 \u00B7 /work/env-2 \u00B7 creating \u00B7 setup log /logs/setup-2.log");
}

TEST_F(RecordTextFormsTest, StatesThePlanByTheFirstRuleThatHolds)
{
    const QUuid epicID = add(epicRecord("Accounts"), "e1").id;
    const auto state = [&] {
        const Epic epic = runTask(store->fetch<Epic>(epicID)).value();
        return runTask(LifecycleRecordText::planState(epic, store));
    };
    const auto change = [&](const std::function<void(Epic &)> &edit) {
        Epic epic = runTask(store->fetch<Epic>(epicID)).value();
        edit(epic);
        runTask(store->update(epic));
    };
    EXPECT_EQ(state(), "not written yet");
    change([](Epic &epic) { epic.planHash = std::string(64, 'a'); });
    EXPECT_EQ(state(), "a draft, not yet sent");
    Input signOff = inputRecord(InputKind::greenLight, epicID);
    signOff.answeredAt = Date{};
    signOff.verdict = InputVerdict::sentBack;
    add(signOff);
    EXPECT_EQ(state(), "sent back to its planner");
    add(inputRecord(InputKind::greenLight, epicID));
    EXPECT_EQ(state(), "waiting for the person's sign-off");
    change([](Epic &epic) { epic.signedOffAt = Date{}; });
    EXPECT_EQ(state(), "signed off, waiting for the person to start the build");
    change([](Epic &epic) { epic.planOutOfDateAt = Date{}; });
    EXPECT_EQ(state(), "out of date: the person changed its stories");
    change([](Epic &epic) { epic.buildStartedAt = Date{}; });
    EXPECT_EQ(state(), "signed off, build started");
}

TEST_F(RecordTextFormsTest, ListsUnburntPrototypesOfTheItemsInTheOrderGiven)
{
    const QUuid first = add(itemRecord("Dark mode"), "d1").id;
    const QUuid second = add(itemRecord("Themes"), "d2").id;
    EXPECT_EQ(runTask(text.prototypes({})), std::nullopt);
    EXPECT_EQ(runTask(text.prototypes({first})), std::nullopt);
    add(surfaceRecord("Web"), "5f");
    add(Prototype(second, PrototypeMode::scratch, "/tmp/themes"));
    add(Prototype(first, PrototypeMode::worktree, "/work/dark", fixedID("5f"), std::string("Dark greys\nnot black")));
    add(Prototype(first, PrototypeMode::scratch, "/tmp/burnt", std::nullopt, std::nullopt, Date{}));
    EXPECT_EQ(runTask(text.prototypes({first, second})),
              std::optional<std::string>("- /work/dark (worktree) on Web: settled Dark greys \u00B7 not black\n"
                                         "- /tmp/themes (scratch)"));
}

} // namespace
} // namespace quorl::testing
