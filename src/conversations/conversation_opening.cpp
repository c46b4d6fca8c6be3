#include "conversations/conversation_opening.h"

#include "conversations/transcript/tag_escape.h"

namespace quorl {

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || isLineBreak(c);
}

std::string withoutOuterLineBreaks(std::string_view text)
{
    while (!text.empty() && isLineBreak(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isLineBreak(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// A part counts when something but blanks is left of it; it is used with
// only its outer line breaks removed.
std::optional<std::string> present(const std::optional<std::string> &part)
{
    if (!part)
        return std::nullopt;
    for (char c : *part)
        if (!isBlank(c))
            return withoutOuterLineBreaks(*part);
    return std::nullopt;
}

// Every tag the opening's envelope uses; a body may hold any text but the
// start of one of these.
constexpr std::string_view envelopeTags[] = {"role",       "foundations", "project",     "record",
                                              "plan",       "prototypes",  "pre-reading", "file"};

constexpr const char *foundations
    = "This project's CLAUDE.md carries Quorl's shared foundations in its quorl:foundation section: the nouns, "
      "patterns and principles, the record and its tools. They apply to this conversation.";

constexpr const char *preReadingParagraph
    = "Read these before any work, including the first subtask: their match covers the scopes this work touches. "
      "Scan the project's other patterns and principles and decide what else applies.";

} // namespace

std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string tagBody(std::string_view text)
{
    return tagEscaped(text, envelopeTags);
}

const std::set<ConversationRole> &ConversationOpening::readsProject()
{
    static const std::set<ConversationRole> roles = {
        ConversationRole::projectManager,
        ConversationRole::planner,
        ConversationRole::coordinator,
        ConversationRole::releaseAgent,
    };
    return roles;
}

std::string fileElement(const ConversationOpening::Reading &reading)
{
    std::string element = "<file kind=\"";
    element += reading.kind == GovernanceKind::patterns ? "pattern" : "principle";
    element += "\" path=\"" + xmlEscaped(reading.path) + "\"";
    if (reading.unreadable)
        element += " unreadable=\"true\"";
    element += ">\n";
    if (reading.unreadable)
        element += "Quorl could not read this file: " + tagBody(*reading.unreadable)
            + " It cannot tell whether the file covers this work, so read it as if it does.\n\n";
    element += tagBody(withoutOuterLineBreaks(reading.text));
    element += "\n</file>";
    return element;
}

std::vector<ConversationOpening::Section> ConversationOpening::sections() const
{
    std::vector<Section> result;
    const std::optional<std::string> skillName = quorl::skill(role);
    if (skill && skillName)
        result.push_back(
            {"Your role: " + std::string(title(role)), "role", " skill=\"" + xmlEscaped(*skillName) + "\"", tagBody(*skill)});
    result.push_back({"Shared foundations", "foundations", "", foundations});
    const auto add = [&](const char *heading, const char *tag, const std::optional<std::string> &part) {
        if (const auto body = present(part))
            result.push_back({heading, tag, "", tagBody(*body)});
    };
    add("The project", "project", project);
    add("The record", "record", record);
    add("The plan", "plan", plan);
    add("Prototypes", "prototypes", prototypes);
    if (!preReading.empty()) {
        std::string body = preReadingParagraph;
        for (const Reading &reading : preReading)
            body += "\n\n" + fileElement(reading);
        result.push_back({"Pre-reading", "pre-reading", "", body});
    }
    return result;
}

std::string ConversationOpening::text() const
{
    std::string text;
    for (const Section &section : sections()) {
        if (!text.empty())
            text += "\n\n";
        text += "# " + section.heading + "\n\n<" + section.tag + section.attributes + ">\n" + section.body + "\n</"
            + section.tag + ">";
    }
    return text;
}

} // namespace quorl
