#include "record/types/role_conversation.h"

#include "core/quorl_error.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeRoleConversation(const RoleConversation &conversation)
{
    return {
        {"role", sql(conversation.role)},
        {"about_kind", sql(conversation.aboutKind)},
        {"about_id", sqlUUID(conversation.aboutID)},
        {"provider", sql(conversation.provider)},
        {"session_id", sqlText(conversation.sessionID)},
        {"opened_at", sqlDate(conversation.openedAt)},
        {"closed_at", sqlDate(conversation.closedAt)},
        {"interrupted_at", sqlDate(conversation.interruptedAt)},
    };
}

RoleConversation decodeRoleConversation(const Row &row)
{
    const auto role = row.requiredEnum<ConversationRole>("role");
    const auto aboutKind = row.optionalEnum<ConversationAboutKind>("about_kind");
    const auto aboutID = row.optionalUUID("about_id");
    const auto provider = row.requiredEnum<Provider>("provider");
    auto sessionID = row.optionalText("session_id");
    const Date openedAt = row.date("opened_at");
    const auto closedAt = row.optionalDate("closed_at");
    const auto interruptedAt = row.optionalDate("interrupted_at");
    return row.stamped(
        RoleConversation(role, aboutKind, aboutID, provider, std::move(sessionID), openedAt, closedAt, interruptedAt));
}

void validateRoleConversation(const RoleConversation &conversation)
{
    if (conversation.aboutKind.has_value() != conversation.aboutID.has_value())
        throw QuorlError("What a conversation is about needs both its kind and id.");
}

} // namespace

RoleConversation::RoleConversation(ConversationRole role, std::optional<ConversationAboutKind> aboutKind,
                                   std::optional<QUuid> aboutID, Provider provider,
                                   std::optional<std::string> sessionID, Date openedAt, std::optional<Date> closedAt,
                                   std::optional<Date> interruptedAt)
    : role(role),
      aboutKind(aboutKind),
      aboutID(aboutID),
      provider(provider),
      sessionID(std::move(sessionID)),
      openedAt(openedAt),
      closedAt(closedAt),
      interruptedAt(interruptedAt)
{
}

const RecordSchema<RoleConversation> RoleConversation::schema{"conversations", encodeRoleConversation, decodeRoleConversation,
                                                              validateRoleConversation};

} // namespace quorl
