#pragma once

#include "core/time/date.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ConversationRuntime;

// What the stall watch shares with the engine's reading of a retro: whether
// a conversation is quiet, the words for a wait in minutes, and the plain
// values the watch keeps between two looks.
class LifecycleStalls {
public:
    LifecycleStalls() = delete;

    // One nudge the watch can send.
    struct Step {
        QUuid conversation;
        std::string text;

        bool operator==(const Step &) const = default;
    };

    // What is recorded when a stall's steps have run out.
    struct Warning {
        EventSubjectKind kind;
        QUuid id;
        std::string text;

        bool operator==(const Warning &) const = default;
    };

    // One subject whose work may have stalled; the watch counts afresh when
    // its key changes.
    struct Stall {
        QUuid subject;
        std::string key;
        std::vector<Step> steps;
        Warning warning;

        bool operator==(const Stall &) const = default;
    };

    // What the watch remembers of one subject between two looks.
    struct Quiet {
        std::string key;
        std::optional<Date> since;
        int step = 0;
        std::optional<QUuid> told;

        bool operator==(const Quiet &) const = default;
    };

    // Nothing runs, waits to run or waits on an answer; a conversation held
    // by the usage limit is never quiet, any other error leaves it so.
    static bool isQuiet(const ConversationRuntime &runtime);
    // "1 minute" up to 89 s, then "2 minutes" and on, to the nearest minute.
    static std::string minutes(double seconds);
};

} // namespace quorl
