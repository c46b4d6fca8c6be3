#include "app/conversations/gallery_sample_parts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace quorl::GallerySample {

TranscriptEntry made(std::string id, std::string role, std::string text)
{
    return TranscriptEntry::message(std::move(id), std::move(role), std::move(text));
}

TranscriptEntry tool(std::string id, std::string name, const char *input)
{
    TranscriptEntry entry = made(id, "Tool", "");
    entry.tool = TranscriptTool{std::move(name), JSONValue::decode(input), {}, id};
    return entry;
}

TranscriptEntry withResult(TranscriptEntry entry, std::string text, bool isError)
{
    entry.result = TranscriptToolResult{*entry.tool->id, std::move(text), isError};
    return entry;
}

ConversationAttachment picture(std::string name, QColor from, QColor to)
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, image.width(), image.height());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {name, name, "image/png", bytes, std::nullopt};
}

std::string envelope(const std::string &from, const std::string &kind, const std::string &title,
                     const std::string &body)
{
    return "<quorl-agent-message from=\"" + from + "\" kind=\"" + kind + "\" title=\"" + title + "\">\n" + body
           + "\n</quorl-agent-message>";
}

JSONValue question(const char *header, const char *text, std::initializer_list<const char *> options,
                   bool multiSelect)
{
    std::vector<JSONValue> choices;
    for (const char *option : options)
        choices.push_back(JSONValue::makeObject({{"label", option}}));
    return JSONValue::makeObject({{"header", header},
                                  {"question", text},
                                  {"multiSelect", multiSelect},
                                  {"options", JSONValue(std::move(choices))}});
}

JSONValue codexQuestion(const char *id, const char *header, const char *text, bool isSecret)
{
    return JSONValue::makeObject({{"id", id},
                                  {"header", header},
                                  {"question", text},
                                  {"isSecret", isSecret},
                                  {"options", JSONValue::makeArray({})}});
}

Approval approval(std::string title, JSONValue detail)
{
    Approval made;
    made.id = QUuid::createUuid();
    made.requestID = JSONValue("preview-" + title);
    made.title = std::move(title);
    made.detail = std::move(detail);
    return made;
}

Approval questionRequest(std::vector<JSONValue> questions)
{
    Approval made = approval("AskUserQuestion", JSONValue::makeObject({}));
    made.questions = std::move(questions);
    return made;
}

Approval codexQuestionRequest(int number, std::vector<JSONValue> questions, bool isBlocking)
{
    Approval made = approval("Input requested", JSONValue::makeObject({}));
    made.requestID = JSONValue("preview-codex-question-" + std::to_string(number));
    made.questions = questions;
    made.codexQuestions = CodexQuestions{"preview-turn", isBlocking, std::move(questions)};
    return made;
}

Approval bashPermission()
{
    return approval("Bash", JSONValue::makeObject({{"command", "npm run migrate -- --env staging"},
                                                   {"description", "Migrate the staging database"}}));
}

TranscriptEntries opening()
{
    return {made("g-you-1", "You", "Can you make the checkout keep the basket when the session times out?"),
            withResult(tool("g-read-1", "Read", R"({"file_path": "src/checkout/basket.ts"})"), "142 lines"),
            made("g-agent-1", "Assistant",
                 "The basket lives only in the session today. I will keep it in local storage and restore it "
                 "on the next visit, then check the address step.")};
}

} // namespace quorl::GallerySample
