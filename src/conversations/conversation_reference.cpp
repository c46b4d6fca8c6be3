#include "conversations/conversation_reference.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace quorl {
namespace {

std::string_view labelWord(ConversationReference::Kind kind)
{
    switch (kind) {
    case ConversationReference::Kind::pattern:
        return "patterns";
    case ConversationReference::Kind::story:
        return "story";
    case ConversationReference::Kind::principle:
        break;
    }
    return "principle";
}

bool holdsWhiteSpace(const std::string &text)
{
    const QString wide = QString::fromStdString(text);
    return std::any_of(wide.begin(), wide.end(), [](QChar character) { return character.isSpace(); });
}

} // namespace

std::string_view rawValue(ConversationReference::Kind kind)
{
    switch (kind) {
    case ConversationReference::Kind::pattern:
        return "Pattern";
    case ConversationReference::Kind::story:
        return "Story";
    case ConversationReference::Kind::principle:
        break;
    }
    return "Principle";
}

std::optional<ConversationReference::Kind> referenceKindFromRawValue(std::string_view text)
{
    for (const auto kind : {ConversationReference::Kind::pattern, ConversationReference::Kind::story,
                            ConversationReference::Kind::principle})
        if (rawValue(kind) == text)
            return kind;
    return std::nullopt;
}

std::string ConversationReference::label() const
{
    const std::string tail = referenceID ? *referenceID : std::filesystem::path(path).stem().string();
    return "@" + std::string(labelWord(kind)) + "/" + tail;
}

std::string ConversationReference::insertion() const
{
    if (kind == Kind::story)
        return "story \u2018" + name + "\u2019 (record id " + path + ")";
    if (!holdsWhiteSpace(path))
        return "@" + path;
    return "[" + std::string(rawValue(kind)) + ": " + name + "](<" + path + ">)";
}

} // namespace quorl
