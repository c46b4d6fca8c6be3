#pragma once

#include "record/releases/release.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/test_scope.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/story_test.h"
#include "record_builders.h"

#include <chrono>
#include <optional>
#include <string>

namespace quorl::testing {

// A record of tests, their scopes and the gate runs that ran them, with
// times counted back from the clock's now.
class TestRecordFixture : public RecordFixture {
protected:
    const Date now = clock.now();

    Date secondsAgo(std::int64_t seconds) const { return now - std::chrono::seconds(seconds); }
    Date daysAgo(std::int64_t days) const { return now - std::chrono::hours(24 * days); }

    ProjectTest addTest(const std::string &name, TestStatus status = TestStatus::approved,
                        const std::string &kind = "unit")
    {
        ProjectTest test = testRecord(name, status);
        test.kind = kind;
        test.command = "run " + name;
        return add(std::move(test));
    }
    Scope addScope(const std::string &name, ScopeKind kind) { return add(scopeRecord(name, kind)); }
    void link(const ProjectTest &test, const Scope &scope) { add(TestScope(test.id, scope.id)); }

    // A finished gate run has a result; a running one has neither.
    GateRun addGate(GateKind kind, const QUuid &subject, Date startedAt,
                    std::optional<GateResult> result = GateResult::green,
                    GateRequester by = GateRequester::quorl)
    {
        std::optional<Date> finishedAt;
        if (result)
            finishedAt = startedAt + std::chrono::seconds(30);
        return add(GateRun(kind, subject, "abc1234", by, startedAt, finishedAt, result));
    }
    GateRunTest addResult(const GateRun &gate, const ProjectTest &test, TestResult result,
                          std::optional<std::int64_t> durationMs = 1000, bool reran = false)
    {
        return add(GateRunTest(gate.id, test.id, result, durationMs, reran));
    }
    // A run of the test in a test gate of its own.
    GateRunTest addRun(const ProjectTest &test, Date startedAt, TestResult result,
                       std::optional<std::int64_t> durationMs = 1000, bool reran = false)
    {
        return addResult(addGate(GateKind::test, test.id, startedAt), test, result, durationMs, reran);
    }

    // A story a developer works on, so that what it selects shows.
    Item addWorkedStory(const std::string &title)
    {
        const RoleConversation developer = add(conversationRecord(ConversationRole::developer));
        Item story = itemRecord(title, Resolution::story);
        story.developerConversationID = developer.id;
        return add(std::move(story));
    }
    StoryTest select(const Item &story, const ProjectTest &test, bool selected = true)
    {
        return add(StoryTest(story.id, test.id, selected, std::string("it covers the story")));
    }
};

} // namespace quorl::testing
