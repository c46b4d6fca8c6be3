#include "conversations/conversation_window_target.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "project/ordered_json.h"
#include "record/hash_combine.h"

#include <QHashFunctions>

#include <array>

namespace quorl {

namespace {

constexpr std::array<ConversationInspectorTab, 4> tabs{ConversationInspectorTab::claude,
                                                       ConversationInspectorTab::files,
                                                       ConversationInspectorTab::attachments,
                                                       ConversationInspectorTab::details};
constexpr std::array<std::string_view, 4> tabTitles{"Claude", "Files & git", "Attachments", "Details"};

} // namespace

std::span<const ConversationInspectorTab> allConversationInspectorTabs()
{
    return tabs;
}

std::string_view rawValue(ConversationInspectorTab tab)
{
    return tabTitles[static_cast<std::size_t>(tab)];
}

std::optional<ConversationInspectorTab> conversationInspectorTabFromRawValue(std::string_view text)
{
    for (const ConversationInspectorTab tab : tabs)
        if (rawValue(tab) == text)
            return tab;
    return std::nullopt;
}

OrderedJSON ConversationWindowTarget::encoded() const
{
    std::vector<OrderedJSON::Member> members{
        {"id", OrderedJSON::string(uppercaseUUID(id))},
        {"preview", OrderedJSON::boolean(preview)},
    };
    if (inspector)
        members.push_back({"inspector", OrderedJSON::string(std::string(rawValue(*inspector)))});
    return OrderedJSON::object(std::move(members));
}

ConversationWindowTarget ConversationWindowTarget::decoded(const JSONValue &value)
{
    requireObject(value, "");
    ConversationWindowTarget target;
    target.id = requiredUUID(value, "id", "");
    if (requiredMember(value, "preview", "").kind() != JSONValue::Kind::boolean)
        throw DecodingError(DecodingError::Kind::typeMismatch, "preview", "The window's preview flag is not a boolean.");
    target.preview = value["preview"].boolean();
    if (const auto tab = optionalString(value, "inspector", "")) {
        target.inspector = conversationInspectorTabFromRawValue(*tab);
        if (!target.inspector)
            throw DecodingError(DecodingError::Kind::dataCorrupted, "inspector",
                                "The inspector tab “" + *tab + "” is not one of the inspector's tabs.");
    }
    return target;
}

QString windowIdentity(const ConversationWindowTarget &target)
{
    return target.id.toString(QUuid::WithoutBraces) + (target.preview ? QStringLiteral("\npreview") : QString());
}

} // namespace quorl

std::size_t std::hash<quorl::ConversationWindowTarget>::operator()(const quorl::ConversationWindowTarget &target) const
    noexcept
{
    std::size_t seed = qHash(target.id);
    quorl::hashCombine(seed, std::hash<bool>()(target.preview));
    return seed;
}
