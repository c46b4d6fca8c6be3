#pragma once

#include "record/project_store.h"

#include <memory>
#include <string_view>

namespace quorl {

// What a piece of the engine's work says when the record it was begun for
// closed before it was done.
inline constexpr std::string_view recordClosedSentence =
    "Quorl closed this project's record before the call was answered.";

// The project record as the engine's work reaches it. Work holds its
// engine for its whole length, so nothing of the engine goes while it
// waits; what must not happen is that work begun for a record keeps
// writing to it once the record has closed (a later engine of the same
// record may be settling it by then). So the engine closes this handle
// when it stops, and from then on every step of work still running
// reaches the record only to end with `recordClosedSentence`: one check
// here, however many waits the work has and whoever wrote it.
class EngineRecord {
public:
    // The flag is the engine's: true while its record is open.
    EngineRecord(std::shared_ptr<ProjectStore> store, std::shared_ptr<const bool> open);

    // Each throws the closed-record sentence once the engine stopped.
    ProjectStore *operator->() const { return open().get(); }
    ProjectStore &operator*() const { return *open(); }
    operator const std::shared_ptr<ProjectStore> &() const { return open(); }

    // Whether this is the record the pointer names, open or not.
    friend bool operator==(const EngineRecord &record, const std::shared_ptr<ProjectStore> &store)
    {
        return record.m_store == store;
    }
    bool isOpen() const { return *m_open; }
    // The record, open or not, for the work that must finish or undo what
    // it began once it has begun (gates, surface commands, a release's
    // beginning, an environment's creation and closing, the isolation
    // proof): a handle that never refuses, so that the helpers such work
    // calls are handed the record it took and cannot refuse it halfway.
    EngineRecord forBegunWork() const;
    // Which record this is, to tell the senders of notices apart; never a
    // way to reach it.
    const ProjectStore *identity() const { return m_store.get(); }

private:
    const std::shared_ptr<ProjectStore> &open() const;

    std::shared_ptr<ProjectStore> m_store;
    std::shared_ptr<const bool> m_open;
};

} // namespace quorl
