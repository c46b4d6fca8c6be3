#pragma once

#include "tool_call_fixture.h"

#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "record/types/event.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// An engine over a real record whose project folder is a git repository on
// "main" with one committed file, and whose tests are shell commands.
class GateFixture : public ToolCallFixture {
protected:
    GateFixture();
    // The engine's work in flight uses the fixture's clock through the
    // store, so each test lets it end first.
    void TearDown() override;

    // Git's trimmed output in the folder; fails the test on an error.
    static std::string git(const std::filesystem::path &folder, const std::vector<std::string> &arguments);
    std::string head() const { return git(projectRoot, {"rev-parse", "HEAD"}); }
    // Writes and commits a file; the new head.
    std::string commit(const std::string &file, const std::string &content);

    ProjectTest approvedTest(const std::string &name, const std::string &command,
                             std::optional<std::int64_t> atOnce = std::nullopt,
                             std::optional<std::string> cwd = std::nullopt);
    // A story gate's plan over the tests, in the project folder.
    GatePlan storyPlan(const QUuid &story, std::vector<ProjectTest> tests) const;
    GateRun recordedRun(GateKind kind, const QUuid &subject, const std::string &commit);
    GateOutcome execute(const GatePlan &plan, const GateRun &run, CancellationToken cancel = {});

    std::vector<std::string> warningsOn(const QUuid &subject);
    static std::string read(const std::filesystem::path &file);
    // A folder outside the repository for what the test commands leave.
    std::filesystem::path scratch = projectRoot.parent_path() / "scratch";
};

} // namespace quorl::testing
