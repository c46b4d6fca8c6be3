#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_conversations.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// The record's entry for one agent conversation working in a lifecycle
// role. When the application already knows the conversation, the record
// takes its id, so both share one.
struct RoleConversation : StoreRecord {
    ConversationRole role;
    // Present together with `aboutID`, or both absent.
    std::optional<ConversationAboutKind> aboutKind;
    std::optional<QUuid> aboutID;
    Provider provider;
    std::optional<std::string> sessionID;
    Date openedAt;
    std::optional<Date> closedAt;
    std::optional<Date> interruptedAt;

    RoleConversation(ConversationRole role, std::optional<ConversationAboutKind> aboutKind,
                     std::optional<QUuid> aboutID, Provider provider, std::optional<std::string> sessionID,
                     Date openedAt, std::optional<Date> closedAt = {}, std::optional<Date> interruptedAt = {});

    bool operator==(const RoleConversation &) const = default;

    static const RecordSchema<RoleConversation> schema;
};

} // namespace quorl
