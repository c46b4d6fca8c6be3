#include "screens/transcript_fixture.h"

#include "conversations/transcript/transcript_image.h"
#include "core/json/json_value.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace quorl::testing {

namespace {

QByteArray picture(int width, int height, QColor from, QColor to)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 6));
    painter.drawEllipse(QPoint(width / 2, height / 2), height / 4, height / 4);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ConversationAttachment image(const std::string &name, int width, int height, QColor from, QColor to)
{
    return {name, name, "image/png", picture(width, height, from, to), std::nullopt};
}

TranscriptEntry made(std::string id, std::string role, std::string text)
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = std::move(role);
    entry.text = std::move(text);
    return entry;
}

TranscriptEntry tool(std::string id, std::string name, const char *input, std::optional<std::string> parent = {})
{
    TranscriptEntry entry = made(id, "Tool", "");
    entry.tool = TranscriptTool{std::move(name), JSONValue::decode(input), {}, id};
    entry.parentToolUseID = std::move(parent);
    return entry;
}

const char *agentReply = R"(## Checkout plan

The basket now survives a **session timeout**, and the address is asked for *once*. Three stories remain:

1. Keep the basket across sessions
2. Ask for the address once
3. Show the total before the card form

- [x] Basket model migrated
- [ ] Address form reused
- Totals follow the [pricing notes](https://example.com/pricing) and `Money.round`.

| Story | Estimate | State |
|:--|:-:|--:|
| Basket | 2 d | done |
| Address | 1 d | open |
| Totals | 3 d | open |

```swift
// Rounds half up, as the shop's receipts do.
func rounded(_ value: Decimal) -> Decimal {
    return value.rounded(scale: 2, mode: .plain)
}
```

```mermaid
graph TD; Basket-->Address; Address-->Totals
```

> The payment provider asked us to keep the card form last.
>
> > Their reviewer repeats it in every call.

---

![Basket screen](basket.png) ![Spinner](pending.png)

![Live dashboard](https://example.com/dash.png) ![Old capture](missing.png)
)";

} // namespace

TranscriptEntries fixtureConversation()
{
    TranscriptEntries entries;
    TranscriptEntry person = made("m1", "You", "Can you check the checkout plan against the release? The notes are attached.");
    person.attachments.push_back(image("checkout-sketch.png", 640, 400, QColor("#7dd3fc"), QColor("#fef3c7")));
    entries.push_back(person);

    entries.push_back(tool("t1", "Read", R"({"file_path": "docs/checkout.md"})"));
    entries.push_back(tool("t2", "Grep", R"({"pattern": "basket"})"));
    entries.push_back(made("m2", "Assistant", agentReply));

    TranscriptEntry task = tool("t3", "Task", R"({"description": "Review the address form"})");
    entries.push_back(task);
    entries.push_back(tool("t4", "Bash", R"({"command": "npm test -- address"})", "t3"));
    TranscriptEntry failed = tool("t5", "Bash", R"({"command": "npm run lint"})", "t3");
    failed.result = TranscriptToolResult{"t5", "2 problems", true};
    entries.push_back(failed);

    TranscriptEntry result = made("m3", "Tool result", "The screenshot tool returned two captures.");
    result.attachments.push_back(image("address-form.png", 1040, 400, QColor("#a7f3d0"), QColor("#1e3a8a")));
    result.attachments.push_back({"report", "lint-report.pdf", "application/pdf", QByteArray(48'200, 'p'), std::nullopt});
    entries.push_back(result);

    const char *questions = R"json({"questions": [
        {"header": "Scope", "question": "Which stories go into this release?", "multiSelect": true,
         "options": [{"label": "Basket", "description": "Already done"}, {"label": "Address (Recommended)"},
                     {"label": "Totals"}]},
        {"question": "Where should the total appear?",
         "options": [{"label": "Above the card form"}, {"label": "In the side bar"}]}]})json";
    TranscriptEntry waiting = made("q1", "Assistant", "");
    waiting.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(questions), {}, std::string("q1")};
    entries.push_back(waiting);
    TranscriptEntry declined = waiting;
    declined.id = "q2";
    declined.result = TranscriptToolResult{"q2", "The person declined to answer.", true};
    entries.push_back(declined);
    TranscriptEntry answered = made("q3", "Assistant", "");
    answered.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(R"json({"questions": [
        {"question": "Which release?", "options": [{"label": "2.4 (Recommended)"}, {"label": "2.5"}]},
        {"question": "Deploy key for the shop?", "isSecret": true, "options": [{"label": "Use the saved key"}]}]})json"),
                                   {}, std::string("q3")};
    answered.result = TranscriptToolResult{
        "q3", R"json(User has answered your questions: "Which release?"="2.4 (Recommended)", "Deploy key for the shop?"="sk-live-4242". You can now continue.)json",
        false};
    entries.push_back(answered);

    entries.push_back(made("i1", "Interrupted", ""));
    TranscriptEntry archive = made("a1", "Assistant", "");
    archive.archive = TranscriptArchive{"image", "/home/person/.local/share/Quorl/archives/capture-41.png", 2'418'000, 3'100};
    entries.push_back(archive);
    entries.push_back(made("h1", "Context compacted", "The conversation went from 182k to 41k tokens of context."));
    entries.push_back(made("m4", "Assistant", "Both captures match the plan; the lint problems are in the address form."));
    return entries;
}

TranscriptImage fixtureImage(const std::string &source)
{
    if (source == "basket.png")
        return TranscriptImage::available(image("basket.png", 520, 400, QColor("#fde68a"), QColor("#b45309")));
    if (source == "pending.png")
        return TranscriptImage::loading();
    if (const auto url = TranscriptImageReader::remoteURL(source))
        return TranscriptImage::remote(*url);
    return TranscriptImage::unavailable("Image is missing or exceeds 32 MB");
}

} // namespace quorl::testing
