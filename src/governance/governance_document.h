#pragma once

#include "core/time/clock.h"
#include "governance/governance_store.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace quorl {

// The live edit buffer of one open pattern or principle: the draft the
// editors bind to, written 0.8 s after the last edit, kept apart from the
// file when both change, and locked while an agent writes the file, after
// which it tells what the agent changed.
class GovernanceDocument : public QObject {
    Q_OBJECT

public:
    using EditTest = std::function<bool(const GovernanceItem &)>;
    // Called after each successful write with the store written to (the
    // README table of principles is rewritten there).
    using AfterSave = std::function<void(const GovernanceStore &)>;

    static constexpr Duration delay = std::chrono::milliseconds(800);

    // `dirtySessions` is the process's set of documents with unsaved edits;
    // the buffer adds and removes only its own session.
    GovernanceDocument(std::filesystem::path project, GovernanceItem item, Clock &clock,
                       std::set<QUuid> &dirtySessions, EditTest canEdit, AfterSave afterSave = {},
                       QObject *parent = nullptr);

    const GovernanceItem &item() const { return m_item; }
    const GovernanceDraft &draft() const { return m_draft; }
    void setDraft(GovernanceDraft draft);
    bool locked() const { return m_locked; }
    const std::optional<std::string> &changes() const { return m_changes; }
    void setChanges(std::optional<std::string> changes);
    const std::optional<std::string> &error() const { return m_error; }
    void setError(std::optional<std::string> error);
    bool missing() const { return m_missing; }
    // The file went away (to the Trash, or removed by another window).
    void setMissing(bool missing);
    const QUuid &session() const { return m_session; }
    bool owned() const;
    bool isDirty() const { return !(m_draft == m_written); }

    // After every change of the draft: marks the session and (re)starts
    // the wait before the write.
    void edited();
    // Writes the draft now when it is dirty and may be written.
    void save();
    // Takes the item as the new clean state.
    void adopt(const GovernanceItem &item);
    // Rereads the file from its library, listed off the main thread;
    // `force` takes the file's version over unsaved edits.
    QCoro::Task<void> reload(bool force);
    // Unlocking rereads the file and then tells what the agent changed.
    QCoro::Task<void> lock(bool locking);
    // The person gave up the unsaved edits: the session leaves the set of
    // documents with unsaved edits.
    void discard();

    // Every line of the new text marked " ", "-" or "+" against the old one.
    static std::string diff(const std::string &before, const std::string &after);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> reloading(QPointer<GovernanceDocument> self, bool force);
    static QCoro::Task<void> settingLock(QPointer<GovernanceDocument> self, bool locking);
    void leaveDirtySet();
    // What the document now holds is newer than any listing still running.
    void outdateReadings();
    void take(const GovernanceListing &listing, bool force);

    std::filesystem::path m_project;
    GovernanceItem m_item;
    GovernanceDraft m_draft;
    bool m_locked = false;
    std::optional<std::string> m_changes;
    std::optional<std::string> m_error;
    bool m_missing = false;
    GovernanceDraft m_written;
    std::optional<std::string> m_before;
    // Whether the save made as the lock began left edits unwritten.
    bool m_lockLeftEditsUnsaved = false;
    TimerHandle m_saving;
    std::uint64_t m_reloads = 0;
    // Counts the locks, so that a diff still being found when the next lock
    // begins is not shown for it.
    std::uint64_t m_locks = 0;
    QUuid m_session = QUuid::createUuid();
    Clock &m_clock;
    std::set<QUuid> &m_dirtySessions;
    EditTest m_canEdit;
    AfterSave m_afterSave;
};

} // namespace quorl
