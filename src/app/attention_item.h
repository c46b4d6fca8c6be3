#pragma once

#include "app/conversations/runtime_list.h"

#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One conversation that waits for the person: a question or approval to
// answer, or a finished reply nobody has read.
struct AttentionItem {
    // The order of the kinds is the order of the list: questions first.
    enum class Kind { question, finished };

    struct Group {
        std::string project;
        std::vector<AttentionItem> items;

        bool operator==(const Group &) const = default;
    };

    QUuid id;
    std::string title;
    // The conversation's workflow project when it has one, else its project.
    std::string project;
    Kind kind = Kind::finished;
    // For a question, the first line of its text.
    std::optional<std::string> detail;

    bool operator==(const AttentionItem &) const = default;

    // At most one item per conversation, questions first, then by title
    // (code points of the canonical form, so independent of the locale);
    // equal items keep the conversations' order.
    static std::vector<AttentionItem> items(const RuntimeList &runtimes);
    // The item of one conversation, if it waits.
    static std::optional<AttentionItem> of(const ConversationRuntime &runtime);
    // Groups in the order their project first appears; items keep their
    // order. Projects compare as exact texts.
    static std::vector<Group> grouped(const std::vector<AttentionItem> &items);
};

// Which conversations were already announced, and for which kind. A
// conversation is announced once per kind: turning from a question into a
// finished reply announces it again, and so does leaving the list and coming
// back.
struct AttentionAnnouncer {
    std::map<QUuid, AttentionItem::Kind> announced;

    bool operator==(const AttentionAnnouncer &) const = default;

    // The items not yet announced in their present kind, now recorded as
    // announced; ids missing from `items` are forgotten.
    std::vector<AttentionItem> fresh(const std::vector<AttentionItem> &items);
};

} // namespace quorl
