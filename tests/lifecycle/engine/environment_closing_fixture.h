#pragma once

#include "lifecycle/engine/environments/environment_closure.h"
#include "pick_up_fixture.h"
#include "record/setup/finding.h"
#include "record/types/event.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorl {
class TerminalSession;
}

namespace quorl::testing {

// The real engine of a git project whose story environments are real
// worktrees, with a trace file the project's commands append words to.
class EnvironmentClosingTest : public PickUpTest {
protected:
    EnvironmentClosingTest();
    ~EnvironmentClosingTest() override;

    // A worktree on its own story branch, in use by the story (a new one
    // when none is given).
    Environment storyEnvironment(const std::string &title, std::optional<QUuid> story = std::nullopt);
    EnvironmentClosure close(const Environment &environment, bool quiet = false,
                             const std::string &why = "Its story is merged.");
    Environment stored(const Environment &environment);
    // The cleanup findings, leaving out what the setup checks noted.
    std::vector<Finding> findings();
    std::vector<Event> events(const QUuid &subject, EventKind kind);
    // The command that appends the word to the trace.
    std::string traced(const std::string &word) const;
    std::vector<std::string> trace() const;
    std::filesystem::path stopLog(const Environment &environment) const;
    // A login shell left running in the folder, titled, listed with the
    // session's code runs; stopped when the test ends.
    void runningTerminal(const std::filesystem::path &folder, const std::string &title);

    std::filesystem::path places;
    std::filesystem::path traceFile;
    std::vector<std::shared_ptr<TerminalSession>> terminals;
};

} // namespace quorl::testing
