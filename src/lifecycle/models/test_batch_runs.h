#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class LifecycleActing;

// Runs tests one after another, per project, through the page actions: each
// as a test gate, awaited before the next starts. Batches outlive the page
// that started them and are never saved. Main thread only.
class TestBatchRuns : public QObject {
    Q_OBJECT
public:
    struct Batch {
        // Waiting, in run order; never holds an id twice nor the current one.
        std::vector<QUuid> queue;
        // The test whose run is awaited; none between two tests.
        std::optional<QUuid> current;

        bool operator==(const Batch &) const = default;
    };
    // Told each failure's sentence; a run that ends red is no failure.
    using Report = std::function<void(const std::string &)>;

    // One for the whole application, whichever window asks.
    static TestBatchRuns &shared();

    // By project key; a project has an entry exactly while its loop lives.
    const std::map<std::string, Batch> &batches() const { return m_batches; }
    bool isQueued(const QUuid &test, const std::string &project) const;
    bool isBusy(const QUuid &test, const std::string &project) const;

    // Queues the tests not already waiting or running. An idle project's
    // loop starts from the event loop; each test it takes runs through the
    // actions and report of the latest call, so tests queued after the
    // project's record was opened again run through its new engine, not
    // the stopped one.
    void run(const std::vector<QUuid> &tests, const std::string &project, std::shared_ptr<LifecycleActing> actions,
             Report report);
    // Drops the waiting ones of the tests and asks the gate of the running
    // one, if it is among them, to cancel; its loop goes on when the run
    // returns.
    void stop(const std::set<QUuid> &tests, const std::string &project, std::shared_ptr<LifecycleActing> actions,
              Report report);

Q_SIGNALS:
    void batchesChanged();

private:
    static QCoro::Task<void> loop(QPointer<TestBatchRuns> runs, std::string project);
    static QCoro::Task<void> cancel(std::shared_ptr<LifecycleActing> actions, QUuid test, Report report);
    // Makes the first waiting test current, or ends the project's entry.
    std::optional<QUuid> takeNext(const std::string &project);
    void finishCurrent(const std::string &project);

    std::map<std::string, Batch> m_batches;
    // The latest actions and report each project's loop was given.
    struct Acting {
        std::shared_ptr<LifecycleActing> actions;
        Report report;
    };
    std::map<std::string, Acting> m_acting;
};

} // namespace quorl
