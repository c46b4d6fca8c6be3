#include "housekeeping_fixture.h"

#include "app/project_manager.h"
#include "conversations/recording_actions.h"
#include "lifecycle/engine/actions/housekeeping_decision.h"
#include "record/setup/finding.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// What the project manager was asked, as the action saw it: "run: <text>"
// or "stage: <part>".
struct HousekeepingAsks {
    std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();

    ProjectManagerAction action(bool withStage) const
    {
        ProjectManagerAction made;
        made.run = [seen = seen](const std::optional<std::string> &request) {
            seen->push_back("run: " + request.value_or(""));
        };
        if (withStage)
            made.stage = [seen = seen](const std::optional<SetupPart> &part) {
                seen->push_back("stage: " + (part ? std::string(title(*part)) : std::string()));
            };
        return made;
    }
};

class HousekeepingDecisionTest : public HousekeepingTest {};

TEST_F(HousekeepingDecisionTest, AVerdictAnswersTheRowsInputAndAsksThePersonsWorkOnlyAfterASuccessfulDoIt)
{
    const QUuid input = QUuid::createUuid();
    const auto row = [&](std::optional<SetupPart> part, bool withInput) {
        HousekeepingRow made;
        made.id = QUuid::createUuid();
        made.what = "Orphan worktree shop-x";
        made.status = HousekeepingRow::Status::proposed;
        made.part = part;
        if (withInput)
            made.input = input;
        return made;
    };
    const std::string readmeRequest = "run: " + FirstContact::request(SetupPart::readme);
    const std::string readmeStage = "stage: " + std::string(title(SetupPart::readme));
    struct Case {
        const char *name;
        HousekeepingRow row;
        InputVerdict verdict;
        bool withStage;
        std::optional<std::string> refusal;
        std::vector<InputVerdict> answered;
        std::vector<std::string> asked;
        std::optional<std::string> issue;
    };
    const std::vector<Case> cases{
        {"a set-up row without an input is staged", row(SetupPart::readme, false), InputVerdict::doIt, true,
         std::nullopt, {}, {readmeStage}, std::nullopt},
        {"without a stage it is the set-up request", row(SetupPart::readme, false), InputVerdict::doIt, false,
         std::nullopt, {}, {readmeRequest}, std::nullopt},
        {"a finding with an input is answered, then asked", row(std::nullopt, true), InputVerdict::doIt, true,
         std::nullopt, {InputVerdict::doIt}, {"run: Orphan worktree shop-x"}, std::nullopt},
        {"a dismissed finding is only answered", row(std::nullopt, true), InputVerdict::dismiss, true, std::nullopt,
         {InputVerdict::dismiss}, {}, std::nullopt},
        {"a refused answer asks nothing", row(std::nullopt, true), InputVerdict::doIt, true,
         std::string("The input was decided already."), {InputVerdict::doIt}, {},
         std::string("The input was decided already.")},
        {"a set-up row with an input is answered, then staged", row(SetupPart::readme, true), InputVerdict::doIt,
         true, std::nullopt, {InputVerdict::doIt}, {readmeStage}, std::nullopt},
        {"a dismissed set-up row with an input is only answered", row(SetupPart::readme, true),
         InputVerdict::dismiss, true, std::nullopt, {InputVerdict::dismiss}, {}, std::nullopt},
        {"a row with neither does nothing", row(std::nullopt, false), InputVerdict::doIt, true, std::nullopt, {}, {},
         std::nullopt},
    };
    for (const Case &each : cases) {
        auto actions = std::make_shared<RecordingActions>();
        actions->refusal = each.refusal;
        session->pageActions = actions;
        session->setIssue(std::nullopt);
        HousekeepingAsks asks;
        runTask(HousekeepingDecision::decide(each.row, each.verdict, session, asks.action(each.withStage)));
        std::vector<InputVerdict> answered;
        for (const RecordingActions::Answer &answer : actions->answers) {
            EXPECT_EQ(answer.input, input) << each.name;
            EXPECT_EQ(answer.note, std::nullopt) << each.name;
            answered.push_back(answer.verdict);
        }
        EXPECT_EQ(answered, each.answered) << each.name;
        EXPECT_EQ(*asks.seen, each.asked) << each.name;
        EXPECT_EQ(session->issue(), each.issue) << each.name;
    }
}

TEST_F(HousekeepingDecisionTest, WithoutARecordAFindingSaysSoAndAsksNothing)
{
    HousekeepingRow finding;
    finding.what = "Orphan worktree shop-x";
    finding.input = QUuid::createUuid();
    session->setRecord(nullptr);
    HousekeepingAsks asks;
    runTask(HousekeepingDecision::decide(finding, InputVerdict::doIt, session, asks.action(true)));
    EXPECT_EQ(session->issue(), std::optional<std::string>("No project record is open."));
    EXPECT_TRUE(asks.seen->empty());
}

TEST_F(HousekeepingDecisionTest, AReviewRunsThePassAndAsksTheProjectManagerEvenWhenThePassFails)
{
    HousekeepingAsks asks;
    const std::vector<std::string> request{std::string("run: ") + HousekeepingDecision::reviewRequest};

    worktree(home / "shop-x", "stray/x");
    runTask(HousekeepingDecision::review(session, asks.action(true)));
    EXPECT_EQ(*asks.seen, request);
    EXPECT_EQ(session->issue(), std::nullopt);
    ASSERT_EQ(runTask(store().list<Finding>()).empty(), false) << "the pass ran and noted the orphan";

    asks.seen->clear();
    runSQL("CREATE TRIGGER refuse_findings BEFORE INSERT ON housekeeping BEGIN SELECT RAISE(ABORT, 'no room'); END");
    worktree(home / "shop-y", "stray/y");
    runTask(HousekeepingDecision::review(session, asks.action(true)));
    EXPECT_EQ(*asks.seen, request);
    ASSERT_TRUE(session->issue().has_value());
    EXPECT_TRUE(session->issue()->starts_with("Housekeeping could not run: ")) << *session->issue();
    runSQL("DROP TRIGGER refuse_findings");

    // Without an engine only the request goes out.
    asks.seen->clear();
    session->setIssue(std::nullopt);
    session->setRecord(nullptr);
    ASSERT_EQ(session->agentTools(), nullptr);
    runTask(HousekeepingDecision::review(session, asks.action(true)));
    EXPECT_EQ(*asks.seen, request);
    EXPECT_EQ(session->issue(), std::nullopt);
}

} // namespace
} // namespace quorl::testing
