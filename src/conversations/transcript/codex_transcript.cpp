#include "conversations/transcript/codex_transcript.h"

#include "conversations/transcript/claude_transcript.h"
#include "conversations/transcript/tool_content.h"
#include "core/json/json_value.h"
#include "core/text/joined_text.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const char *const middleDot = " · ";

// The members of `keys` that are strings, joined.
std::string nameOf(const JSONValue &item, std::initializer_list<const char *> keys, std::string_view separator)
{
    std::vector<std::string> parts;
    for (const char *key : keys)
        if (auto part = item[key].string())
            parts.push_back(std::move(*part));
    return joinedText(parts, separator);
}

std::string text(const JSONValue &item, const char *key)
{
    return item[key].string().value_or("");
}

std::string fencedJSON(const JSONValue &value)
{
    return ClaudeTranscript::fenced(value.formatted(), "json");
}

std::string fileURLText(const std::string &path)
{
    return QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath())
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

bool statusFailed(const JSONValue &item)
{
    return item["status"].string() == "failed";
}

TranscriptEntry made(const JSONValue &item, std::string role, std::string body)
{
    TranscriptEntry entry;
    entry.id = *item["id"].string();
    entry.role = std::move(role);
    entry.text = std::move(body);
    return entry;
}

std::string toolRole(bool failed, const std::string &name)
{
    return (failed ? "Tool error" : "Tool") + std::string(middleDot) + name;
}

TranscriptEntry toolEntry(const JSONValue &item, std::string role, const std::string &name, std::string body,
                          JSONValue input)
{
    TranscriptEntry entry = made(item, std::move(role), std::move(body));
    entry.tool.emplace();
    entry.tool->name = name;
    entry.tool->input = std::move(input);
    return entry;
}

// Commands and file changes carry their own name as the role until they fail.
std::string ownRole(bool failed, const std::string &name)
{
    return failed ? toolRole(true, name) : name;
}

JSONValue described(JSONValue description)
{
    return JSONValue::makeObject({{"description", std::move(description)}});
}

std::string contentText(const JSONValue &value)
{
    if (auto whole = value.string())
        return *whole;
    std::vector<std::string> pieces;
    for (const JSONValue &element : value.array()) {
        const auto type = element["type"].string();
        if (type == "text") {
            if (auto piece = element["text"].string())
                pieces.push_back(std::move(*piece));
        } else if (type == "tool_use") {
            pieces.push_back("**" + element["name"].string().value_or("Tool") + "**\n```json\n"
                             + element["input"].formatted() + "\n```");
        } else if (type == "tool_result") {
            pieces.push_back(contentText(element["content"]));
        }
    }
    return joinedText(pieces, "\n\n");
}

std::optional<ConversationAttachment> imageOf(const JSONValue &element, const std::string &itemID, std::size_t position,
                                              const fs::path &attachmentsDirectory)
{
    if (const auto path = element["path"].string())
        if (auto stored = ConversationAttachment::storedImage(*path, attachmentsDirectory))
            return stored;
    const auto url = element["url"].string();
    if (!url || url->rfind("data:image/", 0) != 0)
        return std::nullopt;
    const auto comma = url->find(',');
    constexpr std::string_view marker = ";base64";
    if (comma == std::string::npos || comma < marker.size() || url->compare(comma - marker.size(), marker.size(), marker) != 0)
        return std::nullopt;
    const std::string mediaType = url->substr(5, comma - marker.size() - 5);
    const JSONValue source =
        JSONValue::makeObject({{"type", "base64"}, {"media_type", mediaType}, {"data", url->substr(comma + 1)}});
    return ConversationAttachment::fromBlock(JSONValue::makeObject({{"source", source}}),
                                             itemID + ":image:" + std::to_string(position));
}

std::string userRole(const JSONValue &item)
{
    const JSONValue &origin = item["origin"];
    const auto kind = origin["kind"].string();
    if (kind == "peer")
        return "Agent" + std::string(middleDot) + origin["name"].string().value_or("Message");
    if (!kind || *kind == "human")
        return item["isSynthetic"].boolean() ? "Provider context" : "You";
    return "Provider context";
}

TranscriptEntry userMessage(const JSONValue &item, const fs::path &attachmentsDirectory)
{
    const JSONValue &content = item["content"];
    TranscriptEntry entry = made(item, userRole(item), contentText(content));
    if (auto clientID = item["clientId"].string())
        entry.id = std::move(*clientID);
    bool missing = false;
    const JSONValue::Array &elements = content.array();
    for (std::size_t position = 0; position < elements.size(); ++position) {
        const auto type = elements[position]["type"].string();
        if (type != "localImage" && type != "image")
            continue;
        if (auto image = imageOf(elements[position], *item["id"].string(), position, attachmentsDirectory))
            entry.attachments.push_back(std::move(*image));
        else
            missing = true;
    }
    if (missing)
        entry.text += "\n\nAn image is referenced by this message but is unavailable in preview storage.";
    return entry;
}

std::string agentMessageText(const JSONValue &item)
{
    std::string body = text(item, "text");
    std::vector<std::string> questions;
    for (const JSONValue &question : item["questions"].array()) {
        const auto title = question["title"].string();
        if (!title || title->empty())
            continue;
        std::vector<std::string> options;
        for (const JSONValue &option : question["options"].array())
            if (auto label = option.string())
                options.push_back("- " + *label);
        questions.push_back("### " + *title + (options.empty() ? "" : "\n\n" + joinedText(options, "\n")));
    }
    if (!questions.empty())
        body += "\n\n" + joinedText(questions, "\n\n") + "\n\n*Reply in the message box when ready.*";
    return body;
}

std::optional<TranscriptEntry> joinedTexts(const JSONValue &item, const char *role, const JSONValue &list,
                                           const char *member)
{
    std::vector<std::string> texts;
    for (const JSONValue &element : list.array())
        if (auto piece = member ? element[member].string() : element.string())
            texts.push_back(std::move(*piece));
    std::string body = joinedText(texts, "\n\n");
    if (body.empty())
        return std::nullopt;
    return made(item, role, std::move(body));
}

TranscriptEntry mcpToolCall(const JSONValue &item)
{
    const std::string name = nameOf(item, {"server", "tool"}, middleDot);
    const JSONValue &error = item["error"];
    const ToolContent content(item["result"]["content"], *item["id"].string(), ToolContent::largestBudget);
    std::vector<std::string> parts{"Arguments\n\n" + fencedJSON(item["arguments"])};
    if (std::string markdown = content.markdown(); !markdown.empty())
        parts.push_back("Result\n\n" + markdown);
    if (const JSONValue &structured = item["result"]["structuredContent"]; !structured.isNull())
        parts.push_back(fencedJSON(structured));
    if (!error.isNull())
        parts.push_back(fencedJSON(error));
    if (!item["mcpAppUi"].isNull() || item["mcpAppResourceUri"].string())
        parts.emplace_back("Interactive tool view is not connected in the native preview. Returned text and media "
                           "remain available here.");
    TranscriptEntry entry =
        toolEntry(item, toolRole(statusFailed(item) || !error.isNull(), name), name, joinedText(parts, "\n\n"), item["arguments"]);
    entry.attachments = content.attachments();
    return entry;
}

TranscriptEntry dynamicToolCall(const JSONValue &item)
{
    const JSONValue &success = item["success"];
    const bool failed = statusFailed(item) || (success.kind() == JSONValue::Kind::boolean && !success.boolean());
    const ToolContent content(item["contentItems"], *item["id"].string(), ToolContent::largestBudget);
    const std::string name = nameOf(item, {"namespace", "tool"}, ".");
    TranscriptEntry entry = toolEntry(item, toolRole(failed, name), name,
                                      fencedJSON(item["arguments"]) + "\n\n" + content.markdown(), item["arguments"]);
    entry.attachments = content.attachments();
    return entry;
}

TranscriptEntry functionCallOutput(const JSONValue &item)
{
    const ToolContent content(item["output"], *item["id"].string(), ToolContent::largestBudget);
    TranscriptEntry entry = made(item, "Tool result" + std::string(middleDot) + nameOf(item, {"namespace", "name"}, "."),
                                 content.markdown());
    entry.attachments = content.attachments();
    return entry;
}

TranscriptEntry webSearch(const JSONValue &item)
{
    std::vector<std::string> parts{item["query"].string().value_or("Web search")};
    if (const JSONValue &action = item["action"]; !action.isNull())
        parts.push_back(fencedJSON(action));
    if (const JSONValue &results = item["results"]; !results.isNull())
        parts.push_back(fencedJSON(results));
    return toolEntry(item, toolRole(false, "Web search"), "Web search", joinedText(parts, "\n\n"), described(item["query"]));
}

TranscriptEntry collabAgentToolCall(const JSONValue &item)
{
    const std::string tool = item["tool"].string().value_or("Agent activity");
    std::vector<std::string> lines;
    if (auto prompt = item["prompt"].string())
        lines.push_back(std::move(*prompt));
    if (const JSONValue::Object *states = item["agentsStates"].objectMembers())
        for (const auto &[key, state] : *states) {
            std::string line = key + middleDot + state["status"].string().value_or("Unknown");
            if (const auto message = state["message"].string())
                line += "\n" + *message;
            lines.push_back(std::move(line));
        }
    TranscriptEntry entry = made(item, toolRole(statusFailed(item), "Agents"),
                                 ClaudeTranscript::fenced(joinedText(lines, "\n\n"), "text"));
    entry.tool = TranscriptTool{tool, described(tool), {}, std::nullopt};
    return entry;
}

TranscriptEntry commandExecution(const JSONValue &item)
{
    return toolEntry(item, ownRole(statusFailed(item), "Command"), "Command",
                     ClaudeTranscript::fenced(text(item, "command") + "\n" + text(item, "aggregatedOutput"), "sh"), item);
}

TranscriptEntry fileChange(const JSONValue &item)
{
    const JSONValue &changes = item["changes"];
    TranscriptEntry entry =
        toolEntry(item, ownRole(statusFailed(item), "File changes"), "File changes", fencedJSON(changes), item);
    for (const JSONValue &change : changes.array())
        if (auto path = change["path"].string())
            entry.tool->changedPaths.push_back(std::move(*path));
    return entry;
}

TranscriptEntry sleep(const JSONValue &item)
{
    std::string body = "Waiting.";
    // A negative wait is no length of time: it reads as a wait of none given.
    if (const auto duration = item["durationMs"].integer(); duration && *duration >= 0)
        body = "Waiting for "
               + QLocale().toString(double(*duration) / 1000.0, 'g', QLocale::FloatingPointShortest).toStdString()
               + " seconds.";
    return toolEntry(item, toolRole(false, "Wait"), "Wait", std::move(body), item);
}

TranscriptEntry imageView(const JSONValue &item)
{
    const std::string path = text(item, "path");
    std::string body = path.empty() ? "Image path unavailable." : "![Viewed image](" + fileURLText(path) + ")";
    return toolEntry(item, toolRole(false, "View image"), "View image", std::move(body), JSONValue::makeObject({{"file_path", path}}));
}

TranscriptEntry imageGeneration(const JSONValue &item)
{
    const bool failed = statusFailed(item) || !item["failure"].isNull();
    auto image = ToolContent::generatedImage(text(item, "result"), *item["id"].string());
    std::vector<std::string> parts{"Generation status: " + item["status"].string().value_or("Not reported")};
    if (const auto revised = item["revisedPrompt"].string())
        parts.push_back(ClaudeTranscript::fenced(*revised, "text"));
    if (failed)
        parts.push_back("Generation failed. " + fencedJSON(item["failure"]));
    if (!image) {
        if (const auto saved = item["savedPath"].string())
            parts.push_back("![Generated image](" + fileURLText(*saved) + ")");
        else if (!failed)
            parts.emplace_back("No supported image bytes or saved file are available yet.");
    }
    TranscriptEntry entry = toolEntry(item, toolRole(failed, "Image generation"), "Image generation",
                                      joinedText(parts, "\n\n"), JSONValue::makeObject());
    if (image)
        entry.attachments.push_back(std::move(*image));
    return entry;
}

} // namespace

std::optional<TranscriptEntry> CodexTranscript::entry(const JSONValue &item, const fs::path &attachmentsDirectory)
{
    const auto type = item["type"].string();
    if (!type || !item["id"].string())
        return std::nullopt;
    if (*type == "userMessage")
        return userMessage(item, attachmentsDirectory);
    if (*type == "agentMessage")
        return made(item, "Assistant", agentMessageText(item));
    if (*type == "plan")
        return made(item, "Plan", text(item, "text"));
    if (*type == "reasoning")
        return joinedTexts(item, "Thinking summary", item["summary"], nullptr);
    if (*type == "hookPrompt")
        return joinedTexts(item, "Hook context", item["fragments"], "text");
    if (*type == "contextCompaction")
        return made(item, "Context compacted",
                    "The provider compacted earlier context. Visible history is not a list of everything still in "
                    "the model’s active context.");
    if (*type == "commandExecution")
        return commandExecution(item);
    if (*type == "fileChange")
        return fileChange(item);
    if (*type == "mcpToolCall")
        return mcpToolCall(item);
    if (*type == "dynamicToolCall")
        return dynamicToolCall(item);
    if (*type == "functionCallOutput")
        return functionCallOutput(item);
    if (*type == "webSearch")
        return webSearch(item);
    if (*type == "collabAgentToolCall")
        return collabAgentToolCall(item);
    if (*type == "subAgentActivity")
        return made(item, "Agent activity", nameOf(item, {"agentPath", "kind"}, middleDot));
    if (*type == "sleep")
        return sleep(item);
    if (*type == "imageView")
        return imageView(item);
    if (*type == "imageGeneration")
        return imageGeneration(item);
    if (*type == "enteredReviewMode")
        return made(item, "Review started", text(item, "review"));
    if (*type == "exitedReviewMode")
        return made(item, "Review finished", text(item, "review"));
    return std::nullopt;
}

} // namespace quorl
