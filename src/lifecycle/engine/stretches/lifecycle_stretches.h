#pragma once

#include "core/time/clock.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/stretches/stretch_steps.h"
#include "record/types/role_conversation.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QUuid>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QObject;

namespace quorl {

class LifecycleEngine;
class ProjectStore;

// Keeps the record's stretches true while the application runs: what each
// role conversation is doing, the gate stretches of subjects whose gate
// waits or runs, the conversations' token counts and their limit and
// interruption events. The main thread only decides; every record write is
// a piece of the keeper's own chain, run one after another in the order
// decided, off the main thread in the store. The writes decided while the
// chain is busy are gathered into one store job, so a burst of changes
// costs the record one commit and not one per change. Owned by its engine.
class LifecycleStretches final : public StretchKeeping {
public:
    // A conversation whose error begins with this is held by the usage
    // limit.
    static constexpr std::string_view usageLimitSentence = "Claude\u2019s subscription usage limit was reached.";
    static constexpr const char *heartbeatName = "measurement-heartbeat";

    static bool heldByUsageLimit(const std::optional<std::string> &error);
    // What follows the sentence, spaces and tabs trimmed; none when empty.
    static std::optional<std::string> limitDetail(const std::string &error);

    explicit LifecycleStretches(LifecycleEngine &engine);
    ~LifecycleStretches() override;

    // Settles what the last run left open, watches the application's role
    // conversations, then reloads every 30 s.
    void start() override;
    // Writes the heartbeat once, stops the cycle and drops the watchers; a
    // piece still queued finds the keeper stopped and does nothing.
    void stop() override;
    void watch(const std::shared_ptr<ConversationRuntime> &runtime) override;
    void reloadSoon() override;
    void gate(std::optional<StretchKind> kind, StretchSubjectKind subjectKind, const QUuid &subjectID) override;
    // Counts of all zeros queue nothing.
    void record(const TokenCount &tokens, const QUuid &conversation, Date at) override;

    // The kind of stretch the conversation is in now; none for no stretch.
    std::optional<StretchKind> desired(const ConversationRuntime &runtime, const RoleConversation &row) const;

    // Closes the stretches the last run left open at its last heartbeat and
    // records the time since as closed time.
    QCoro::Task<void> settleLastClose(Date now);
    void writeHeartbeat(Date date);
    std::optional<Date> readHeartbeat() const;
    std::filesystem::path heartbeatFile() const;

    // The pieces and record writes queued or running on the chain.
    std::size_t backlog() const;

private:
    using Piece = std::function<QCoro::Task<void>()>;
    struct Chain;

    static QCoro::Task<void> drain(std::shared_ptr<Chain> chain);
    // Whether the chain's keeper still exists; a piece checks it after each
    // wait.
    static bool kept(const std::shared_ptr<Chain> &chain);
    void enqueue(Piece work);
    // Joins the writes waiting at the chain's end, or starts a new group.
    void enqueue(StretchStep step);
    void startDraining();
    void report(std::string_view prefix, std::exception_ptr error) const;
    void refresh(ConversationRuntime &runtime);
    void pokeQueue() const;
    void scheduleCycle();
    // The heartbeat's text when it differs from the one last written: the
    // file holds whole seconds, so a second write within one changes
    // nothing.
    std::optional<std::string> heartbeatDue(Date date) const;
    void heartbeatWritten(const std::string &text, std::exception_ptr failure);
    // Safe on the store's thread: they touch the file and nothing else.
    static std::exception_ptr writeHeartbeatFile(const std::filesystem::path &file, const std::string &text) noexcept;
    static std::optional<Date> readHeartbeatFile(const std::filesystem::path &file);

    QCoro::Task<void> startPiece();
    QCoro::Task<void> watchPiece(QUuid id, std::weak_ptr<ConversationRuntime> runtime);
    QCoro::Task<void> writeSteps(std::vector<StretchStep> steps);
    QCoro::Task<void> reloadPiece();

    LifecycleEngine &m_engine;
    std::shared_ptr<ProjectStore> m_store;
    Clock &m_clock;
    // Receives the runtimes' notices and the refreshes they post, so both
    // end with the keeper.
    std::unique_ptr<QObject> m_context;
    std::map<QUuid, QMetaObject::Connection> m_watchers;
    std::map<QUuid, RoleConversation> m_rows;
    OpenStretches m_open;
    std::map<QUuid, std::optional<StretchKind>> m_wanted;
    std::map<QUuid, StretchKind> m_gates;
    std::set<QUuid> m_waiting;
    std::set<QUuid> m_idleCounts;
    std::set<QUuid> m_limited;
    std::set<QUuid> m_interrupted;
    std::set<QUuid> m_scheduled;
    // The running piece and those queued behind it; it outlives the keeper
    // while a piece still runs, which then finds no keeper and stops.
    std::shared_ptr<Chain> m_tail;
    TimerHandle m_heartbeat;
    std::optional<std::string> m_heartbeatText;
    // The warning shown while the heartbeat cannot be written.
    std::optional<std::string> m_heartbeatIssue;
    bool m_stopped = false;
};

} // namespace quorl
