#include "conversations/transcript/claude_transcript.h"

#include "conversations/transcript/tool_content.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "core/text/joined_text.h"
#include "core/text/qt_text.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace quorl {
namespace {

const char *const middleDot = " · ";

struct Projection {
    std::string role;
    std::string text;
};

std::string trimmed(std::string_view text)
{
    return qtext(text).trimmed().toStdString();
}

const QRegularExpression &localCommandPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?s)^<local-command-(stdout|stderr)>(.*)</local-command-\\1>$"));
    return pattern;
}

const QRegularExpression &hookBlockPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?s)\\s*<(ide_opened_file|ide_selection|system-reminder|user-prompt-submit-hook)>.*?</\\1>\\s*"));
    return pattern;
}

const QRegularExpression &toolingElementPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?s)^<([a-z][a-z0-9]*[_-][a-z0-9_-]*)(?:\\s[^>]*)?>(.*)</\\1>$"));
    return pattern;
}

std::string senderRole(const JSONValue &event)
{
    if (event["message"]["model"].string() == "<synthetic>" || event["isSynthetic"].boolean())
        return "Provider note";
    const bool inSubAgent = !event["parent_tool_use_id"].isNull();
    if (event["type"].string() == "assistant")
        return inSubAgent ? "Agent" : "Assistant";
    if (inSubAgent)
        return "Agent context";
    const JSONValue &origin = event["origin"];
    const auto kind = origin["kind"].string();
    if (!kind || *kind == "human")
        return "You";
    if (*kind == "peer")
        return "Agent" + std::string(middleDot) + origin["name"].string().value_or("Message");
    if (*kind == "task-notification")
        return "Background work";
    return "Provider context";
}

// Drops the editor and hook blocks that the agent tooling puts in front of
// the person's own words. Each block is matched where the one before it
// ended and the rest is cut off once, so thousands of blocks cost the
// text's length, not its length for each block. The text was decoded
// from UTF-8 and so is well-formed: checking it whole again at every
// block would be quadratic too.
QString withoutHookBlocks(const QString &text)
{
    qsizetype start = 0;
    for (;;) {
        const QRegularExpressionMatch match =
            hookBlockPattern().match(text, start, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption
                                         | QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.hasMatch())
            return text.mid(start);
        start = match.capturedEnd(0);
    }
}

Projection projectedText(const std::string &text, const JSONValue &event)
{
    std::string role = senderRole(event);
    if (event["type"].string() != "user")
        return {std::move(role), text};
    const std::string bare = trimmed(text);
    if (bare == "[Request interrupted by user]")
        return {"Interrupted", text};
    if (bare == "[Request interrupted by user for tool use]")
        return {"Interrupted during a tool call", text};
    if (bare.rfind("<task-notification>", 0) == 0)
        return {"Background work", text};
    if (const auto envelope = TranscriptLine::envelope(bare)) {
        if (envelope->from == "quorl")
            return {"Quorl notice", envelope->body};
        return {"Agent" + std::string(middleDot) + (envelope->title.empty() ? "Message" : envelope->title),
                envelope->body};
    }
    if (const QRegularExpressionMatch output = localCommandPattern().match(qtext(bare)); output.hasMatch())
        return {"Command output", output.captured(2).trimmed().toStdString()};
    if (role != "You")
        return {std::move(role), text};
    const QString stripped = withoutHookBlocks(qtext(text));
    const QString strippedBare = stripped.trimmed();
    if (strippedBare.isEmpty())
        return {"Provider context", text};
    if (event["origin"]["kind"].string() == "human")
        return {"You", stripped.toStdString()};
    if (toolingElementPattern().match(strippedBare).hasMatch())
        return {"Provider context", stripped.toStdString()};
    return {"You", stripped.toStdString()};
}

std::string questionText(const JSONValue &question)
{
    std::string text;
    if (const auto header = question["header"].string())
        text += "### " + *header + "\n\n";
    text += question["question"].string().value_or("") + "\n\n";
    bool first = true;
    for (const JSONValue &option : question["options"].array()) {
        const auto label = option["label"].string();
        if (!label)
            continue;
        text += (first ? "" : "\n") + ("- **" + *label + "**");
        if (const auto description = option["description"].string())
            text += " — " + *description;
        first = false;
    }
    return text;
}

TranscriptEntry entry(std::string id, std::string role, std::string text)
{
    return TranscriptEntry::message(std::move(id), std::move(role), std::move(text));
}

TranscriptEntries systemEntries(const JSONValue &event, const std::string &uuid)
{
    const auto subtype = event["subtype"].string();
    if (subtype == "compact_boundary") {
        const JSONValue &metadata = event["compact_metadata"];
        const TranscriptCompaction compaction{metadata["pre_tokens"].integer(), metadata["post_tokens"].integer()};
        TranscriptEntry made = entry(uuid, "Context compacted", compaction.text());
        made.compaction = compaction;
        return {std::move(made)};
    }
    if (subtype == "notification") {
        if (auto text = event["text"].string())
            return {entry(uuid, "Provider notification", std::move(*text))};
    } else if (subtype == "local_command_output") {
        if (auto text = event["content"].string())
            return {entry(uuid, "Command output", std::move(*text))};
    }
    return {};
}

// Walks the blocks of one user or assistant event; K counts the text and
// attachment entries, which take the event's uuid and then ":text:" ids.
class BlockWalk {
public:
    BlockWalk(const JSONValue &event, std::string uuid) : m_event(event), m_uuid(std::move(uuid)) {}

    void block(const JSONValue &block, std::size_t position)
    {
        const auto type = block["type"].string();
        if (!type)
            return;
        if (*type == "text")
            text(block, position);
        else if (*type == "tool_use")
            toolUse(block, position);
        else if (*type == "tool_result")
            toolResult(block, position);
        else if (*type == "image" || *type == "document")
            attachment(block, position);
    }

    TranscriptEntries take() { return std::move(m_entries); }

private:
    std::string positional(const char *kind, std::size_t position) const
    {
        return m_uuid + kind + std::to_string(position);
    }

    std::string nextTextID()
    {
        const std::size_t count = m_textCount++;
        return count == 0 ? m_uuid : m_uuid + ":text:" + std::to_string(count);
    }

    TranscriptEntry *lastWithRole(const std::string &role)
    {
        if (m_entries.empty() || m_entries.back().role != role)
            return nullptr;
        return &m_entries.back();
    }

    void text(const JSONValue &block, std::size_t position)
    {
        const auto body = block["text"].string();
        if (!body || body->empty())
            return;
        if (auto archive = TranscriptArchive::parse(*body)) {
            TranscriptEntry made = entry(positional(":pruned:", position), "Archived content", *body);
            made.archive = std::move(*archive);
            m_entries.push_back(std::move(made));
            return;
        }
        Projection projection = projectedText(*body, m_event);
        if (TranscriptEntry *last = lastWithRole(projection.role))
            last->text += "\n\n" + projection.text;
        else
            m_entries.push_back(entry(nextTextID(), std::move(projection.role), std::move(projection.text)));
        if (m_event["type"].string() == "user")
            if (const auto envelope = TranscriptLine::envelope(*body))
                m_entries.back().line = TranscriptLine::message(*envelope);
    }

    void toolUse(const JSONValue &block, std::size_t position)
    {
        const std::string name = block["name"].string().value_or("Tool");
        const JSONValue &input = block["input"];
        const auto command = input["command"].string();
        TranscriptEntry made;
        made.id = positional(":tool:", position);
        const JSONValue::Array &questions = input["questions"].array();
        if (name == "AskUserQuestion" && !questions.empty()) {
            std::vector<std::string> texts;
            for (const JSONValue &question : questions)
                texts.push_back(questionText(question));
            made.role = "Question";
            made.text = joinedText(texts, "\n\n");
        } else {
            made.role = "Tool" + std::string(middleDot) + shownToolName(name);
            made.text = command ? ClaudeTranscript::fenced(*command, "sh")
                                : ClaudeTranscript::fenced(input.formatted(), "json");
        }
        made.tool = TranscriptTool{name, input, {}, block["id"].string()};
        if (m_event["type"].string() == "assistant" && name == "TodoWrite" && m_event["parent_tool_use_id"].isNull())
            made.checklist = ConversationTask::parse(input["todos"]);
        m_entries.push_back(std::move(made));
    }

    void toolResult(const JSONValue &block, std::size_t position)
    {
        const std::string id = positional(":result:", position);
        const ToolContent content(block["content"], id, ToolContent::largestBudget);
        std::string markdown = content.markdown();
        if (markdown.empty() && content.attachments().empty())
            return;
        const bool isError = block["is_error"].boolean();
        const std::string parts = joinedText(content.lines(), "\n");
        TranscriptEntry made = entry(id, isError ? "Tool error" : "Tool result", std::move(markdown));
        made.attachments = content.attachments();
        made.archive = TranscriptArchive::parse(parts);
        if (auto toolUseID = block["tool_use_id"].string())
            made.result = TranscriptToolResult{std::move(*toolUseID), parts, isError};
        m_entries.push_back(std::move(made));
    }

    void attachment(const JSONValue &block, std::size_t position)
    {
        std::string role = senderRole(m_event);
        auto attachment = ConversationAttachment::fromBlock(block, positional(":attachment:", position));
        if (!attachment) {
            m_entries.push_back(entry(positional(":attachment:", position), std::move(role),
                                      "Attachment unavailable in this history record."));
            return;
        }
        if (TranscriptEntry *last = lastWithRole(role)) {
            last->attachments.push_back(std::move(*attachment));
            return;
        }
        TranscriptEntry made = entry(nextTextID(), std::move(role), {});
        made.attachments.push_back(std::move(*attachment));
        m_entries.push_back(std::move(made));
    }

    const JSONValue &m_event;
    std::string m_uuid;
    std::size_t m_textCount = 0;
    TranscriptEntries m_entries;
};

TranscriptEntries messageEntries(const JSONValue &event, const std::string &uuid)
{
    const bool assistant = event["type"].string() == "assistant";
    if (!assistant
        && (event["isMeta"].boolean() || event["isSynthetic"].boolean() || event["isCompactSummary"].boolean()))
        return {};
    const JSONValue &message = event["message"];
    BlockWalk walk(event, uuid);
    if (const auto whole = message["content"].string()) {
        walk.block(JSONValue::makeObject({{"type", "text"}, {"text", *whole}}), 0);
    } else {
        const JSONValue::Array &blocks = message["content"].array();
        for (std::size_t position = 0; position < blocks.size(); ++position)
            walk.block(blocks[position], position);
    }
    TranscriptEntries entries = walk.take();
    const JSONValue &parent = event["parent_tool_use_id"];
    if (const auto parentID = parent.string())
        for (TranscriptEntry &made : entries)
            made.parentToolUseID = *parentID;
    if (assistant && parent.isNull() && !entries.empty() && message["model"].string() != "<synthetic>"
        && !event["isSynthetic"].boolean())
        if (auto tokens = TokenUsage::fromUsage(message["usage"]))
            entries.front().usage = TranscriptUsage{message["id"].string().value_or(uuid), *tokens};
    return entries;
}

std::int64_t saturatedSum(std::int64_t first, std::int64_t second, std::int64_t third)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(first, second, &sum) || __builtin_add_overflow(sum, third, &sum))
        return INT64_MAX;
    return sum;
}

} // namespace

TranscriptEntries ClaudeTranscript::entries(const JSONValue &event)
{
    const auto type = event["type"].string();
    if (type != "system" && type != "user" && type != "assistant")
        return {};
    auto uuid = event["uuid"].string();
    if (!uuid)
        uuid = uppercaseUUID(QUuid::createUuid());
    if (type == "system")
        return systemEntries(event, *uuid);
    return messageEntries(event, *uuid);
}

namespace {

template<typename Entries>
TranscriptEntries settledCompactions(const Entries &entries)
{
    TranscriptEntries settled;
    // The first later entry whose usage gives the three input-side counts
    // settles every open compaction before it, so one backward pass finds
    // it for each of them.
    std::vector<std::optional<std::int64_t>> afterCounts(entries.size());
    std::optional<std::int64_t> nextAfter;
    for (std::size_t index = entries.size(); index-- > 0;) {
        afterCounts[index] = nextAfter;
        const auto &usage = entries[index].usage;
        if (usage && usage->tokens.input && usage->tokens.cacheRead && usage->tokens.cacheCreation)
            nextAfter = saturatedSum(*usage->tokens.input, *usage->tokens.cacheRead, *usage->tokens.cacheCreation);
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto &compaction = entries[index].compaction;
        if (!compaction || !compaction->pre || compaction->post || !afterCounts[index])
            continue;
        TranscriptEntry copy = entries[index];
        copy.compaction->post = afterCounts[index];
        copy.text = copy.compaction->text();
        settled.push_back(std::move(copy));
    }
    return settled;
}

} // namespace

TranscriptEntries ClaudeTranscript::settleCompactions(const TranscriptEntries &entries)
{
    return settledCompactions(entries);
}

TranscriptEntries ClaudeTranscript::settleCompactions(SharedEntriesView entries)
{
    return settledCompactions(entries);
}

TranscriptEntries ClaudeTranscript::settled(TranscriptEntries entries)
{
    const TranscriptEntries changes = settleCompactions(entries);
    if (changes.empty())
        return entries;
    std::unordered_map<std::string, std::size_t> firstByID;
    for (std::size_t index = entries.size(); index-- > 0;)
        firstByID[entries[index].id] = index;
    for (const TranscriptEntry &change : changes)
        if (const auto found = firstByID.find(change.id); found != firstByID.end())
            entries[found->second] = change;
    return entries;
}

std::string ClaudeTranscript::fenced(std::string_view text, std::string_view language)
{
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t run = 0;
        while (lineStart + run < text.size() && text[lineStart + run] == '`')
            ++run;
        longest = std::max(longest, run);
        const auto lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            break;
        lineStart = lineEnd + 1;
    }
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    std::string result;
    result.reserve(text.size() + language.size() + 2 * fence.size() + 2);
    result.append(fence).append(language).append("\n").append(text).append("\n").append(fence);
    return result;
}

} // namespace quorl
