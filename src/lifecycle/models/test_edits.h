#pragma once

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class LifecycleActing;
class ProjectStore;
struct ProjectTest;

// What the popout shows of a run it started: how the latest such run went
// and, when the one it started stopped, the engine's sentences saying why.
struct TestRunWords {
    std::string outcome;
    std::optional<std::string> stoppedBecause;

    bool operator==(const TestRunWords &) const = default;
};

// The changes the test popout makes to one test, and its runs. Nothing is
// kept between calls; every failure reaches the caller as thrown.
struct TestEdits {
    // Writes the test whole and links it to exactly the scopes, in one
    // transaction: a failure leaves the row and every link as they were. An
    // approved test is approved again with its proves text and the links,
    // keeping its stored addedBy and at-once count.
    static QCoro::Task<void> save(ProjectTest test, std::vector<QUuid> scopes, std::shared_ptr<ProjectStore> store);
    // Soft-deletes the unwanted links and inserts the missing ones; links
    // that stay are not touched.
    static QCoro::Task<void> setScopes(QUuid test, std::vector<QUuid> scopes, std::shared_ptr<ProjectStore> store);
    // Runs the test as a test gate, or the story's gate, and words how the
    // latest such run went for the test: "ran" (or "story gate ran") while
    // it has not finished, else the word the test's runs give it ("passed",
    // "flaky", "failed", "stopped") and its length; a run that stopped with
    // warnings is said to have stopped because of them.
    static QCoro::Task<TestRunWords> runNow(ProjectTest test, std::shared_ptr<LifecycleActing> actions,
                                            std::shared_ptr<ProjectStore> store);
    static QCoro::Task<TestRunWords> runStoryGate(QUuid story, QUuid test, std::shared_ptr<LifecycleActing> actions,
                                                  std::shared_ptr<ProjectStore> store);
};

} // namespace quorl
