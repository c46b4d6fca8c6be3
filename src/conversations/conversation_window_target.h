#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace quorl {

class JSONValue;
class OrderedJSON;

// The tabs of a conversation's inspector, stored by their titles.
enum class ConversationInspectorTab { claude, files, attachments, details };

std::span<const ConversationInspectorTab> allConversationInspectorTabs();
std::string_view rawValue(ConversationInspectorTab tab);
// Exact titles only.
std::optional<ConversationInspectorTab> conversationInspectorTabFromRawValue(std::string_view text);

// What a conversation window shows: the conversation, whether its opener was
// showing sample content, and the inspector tab to start with. The tab takes
// no part in identity, so asking again for an open conversation fronts its
// window with the tab it already has; a sample and the real conversation are
// two windows.
struct ConversationWindowTarget {
    QUuid id;
    bool preview = false;
    std::optional<ConversationInspectorTab> inspector;

    // "id", "preview", then "inspector" only when a tab is set.
    OrderedJSON encoded() const;
    // Throws DecodingError for a missing or mistyped "id" or "preview" and
    // for a tab that is none of the four titles; no "inspector" is no tab.
    static ConversationWindowTarget decoded(const JSONValue &value);

    friend bool operator==(const ConversationWindowTarget &lhs, const ConversationWindowTarget &rhs)
    {
        return lhs.id == rhs.id && lhs.preview == rhs.preview;
    }
};

QString windowIdentity(const ConversationWindowTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::ConversationWindowTarget)

template<>
struct std::hash<quorl::ConversationWindowTarget> {
    std::size_t operator()(const quorl::ConversationWindowTarget &target) const noexcept;
};
