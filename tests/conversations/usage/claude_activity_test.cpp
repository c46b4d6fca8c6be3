#include "conversations/usage/claude_activity.h"

#include "support/json_value_printer.h"

namespace quorl {
namespace {

TEST(ClaudeActivity, ReadsTheReportWithItsDefaults)
{
    const JSONValue report = JSONValue::decode(R"({
        "resident": true, "loopState": "requires_action", "foreground": false,
        "pending": [{"id": "m1", "state": "started"}, {"id": "m2"}, {"state": "started"}, {"id": "m1", "state": "queued"}],
        "tasks": [{"id": "t1", "description": "Watch the build", "kind": "shell"}, {"id": "t2"}, {"description": "No id"}]})");
    const ClaudeActivity activity = ClaudeActivity::fromReport(report);
    EXPECT_TRUE(activity.resident);
    EXPECT_EQ(activity.loopState, "requires_action");
    EXPECT_EQ(activity.reportedForeground, false);
    EXPECT_EQ(activity.pending, (std::map<std::string, std::string>{{"m1", "queued"}, {"m2", "accepted"}}));
    EXPECT_EQ(activity.tasks, (std::map<std::string, std::string>{{"t1", "Watch the build"}, {"t2", "Background task"}}));
    EXPECT_EQ(activity.taskDetails.at("t1"), report["tasks"].array().front());

    EXPECT_EQ(ClaudeActivity::fromReport(JSONValue::decode(R"({"conversationId": "C", "foreground": "yes"})")),
              ClaudeActivity{}) << "an empty report is the idle activity";
}

TEST(ClaudeActivity, TellsForegroundAndWorkingFromTheReport)
{
    struct Case {
        const char *report;
        bool foreground;
        bool working;
    };
    const std::vector<Case> cases{
        {R"({"loopState": "running"})", true, true},
        {R"({"loopState": "unknown"})", false, false},
        {R"({})", false, false},
        {R"({"pending": [{"id": "m", "state": "started"}]})", true, true},
        {R"({"loopState": "idle", "pending": [{"id": "m", "state": "started"}]})", false, true},
        {R"({"loopState": "requires_action"})", false, true},
        {R"({"loopState": "idle", "tasks": [{"id": "t"}]})", false, true},
        {R"({"loopState": "idle", "foreground": true})", true, true},
        {R"({"loopState": "running", "foreground": false})", false, false},
    };
    for (const Case &test : cases) {
        const ClaudeActivity activity = ClaudeActivity::fromReport(JSONValue::decode(test.report));
        EXPECT_EQ(activity.foreground(), test.foreground) << test.report;
        EXPECT_EQ(activity.working(), test.working) << test.report;
    }
}

} // namespace
} // namespace quorl
