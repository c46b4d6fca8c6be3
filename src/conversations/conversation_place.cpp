#include "conversations/conversation_place.h"

#include "core/conversations/conversation.h"

#include <QString>

#include <filesystem>

namespace quorl {

namespace {

constexpr std::string_view separator = " · ";

std::optional<std::string> roleWord(ConversationRole role)
{
    if (role == ConversationRole::adhoc)
        return std::nullopt;
    return QString::fromUtf8(title(role)).toLower().toStdString();
}

struct SubjectPlace {
    std::string_view kind;
    std::string_view label;
    std::string_view symbol;
};

constexpr SubjectPlace subjectPlaces[] = {
    {"story", "Story", "list.bullet.rectangle"},
    {"epic", "Epic", "paperplane"},
    {"item", "Item", "lightbulb"},
};

} // namespace

std::optional<ConversationPlace> ConversationPlace::of(const Conversation &conversation)
{
    if (conversation.document) {
        const std::string name = std::filesystem::path(*conversation.document).filename().string();
        if (conversation.document->starts_with(".quorl/patterns/"))
            return ConversationPlace{"Pattern" + std::string(separator) + name, "doc.text.magnifyingglass"};
        return ConversationPlace{"Principle" + std::string(separator) + name, "book.closed"};
    }
    const std::optional<std::string> word = roleWord(conversation.role);
    if (conversation.subject) {
        for (const SubjectPlace &place : subjectPlaces) {
            if (conversation.subject->kind != place.kind)
                continue;
            std::string label(place.label);
            if (word)
                label += std::string(separator) + *word;
            return ConversationPlace{std::move(label), std::string(place.symbol)};
        }
    }
    if (!word)
        return std::nullopt;
    QString label = QString::fromStdString(*word);
    label.replace(0, 1, label.left(1).toUpper());
    return ConversationPlace{label.toStdString(), "person.crop.circle"};
}

} // namespace quorl
