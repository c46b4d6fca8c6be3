#pragma once

#include "conversations/conversation_git.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/time/clock_wait.h"

#include <functional>
#include <string>
#include <vector>

namespace quorl::testing {

// Git reads that answer what the test says, for views that must show a
// given state rather than a repository's. An answer may throw; a diff may
// wait on a clock first.
class CannedGitReads final : public ConversationGitReads {
public:
    std::function<ConversationGitSnapshot(const std::string &project)> onSnapshot;
    std::function<std::string(const std::string &path, bool staged)> onDiff;
    Clock *clock = nullptr;
    std::function<Duration(bool staged)> diffDelay;
    // The project folder of every snapshot asked for, in order.
    mutable std::vector<std::string> snapshotsAsked;

    QCoro::Task<ConversationGitSnapshot> snapshot(std::string project) const override
    {
        snapshotsAsked.push_back(project);
        co_return onSnapshot(project);
    }

    QCoro::Task<std::string> diff(std::string, std::string path, bool staged) const override
    {
        if (clock && diffDelay && diffDelay(staged) > Duration::zero()) {
            co_await ClockWait{*clock, diffDelay(staged)};
        }
        co_return onDiff(path, staged);
    }
};

// The transcript entry of an "Edit" tool call naming `path`.
inline TranscriptEntry editEntry(std::string id, const std::string &path)
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = "Tool";
    entry.tool = TranscriptTool{"Edit", JSONValue::makeObject({{"file_path", path}}), {}, std::nullopt};
    return entry;
}

} // namespace quorl::testing
