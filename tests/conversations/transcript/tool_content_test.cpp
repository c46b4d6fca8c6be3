#include "conversations/transcript/tool_content.h"
#include "core/json/json_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const std::string pngSignatureBase64 = "iVBORw0KGgo=";
const std::string unavailable =
    "Embedded image or document unavailable: unsupported, invalid or above the preview limit.";

ToolContent decoded(const std::string &content, std::int64_t limit = ToolContent::largestBudget)
{
    return ToolContent(JSONValue::decode(content), "R", limit);
}

TEST(ToolContent, TurnsEachBlockKindIntoLinesOrAttachments)
{
    struct Case {
        std::string content;
        std::vector<std::string> lines;
        std::vector<std::string> attachmentNames;
    };
    const std::string png = R"("data": ")" + pngSignatureBase64 + R"(")";
    const std::vector<Case> cases{
        {R"("plain output")", {"plain output"}, {}},
        {R"([{"type": "text", "text": "a"}, {"type": "input_text", "text": "b"}, {"type": "text"}])", {"a", "b"}, {}},
        {R"([{"type": "image", "source": {"media_type": "image/png", )" + png + R"(}}])", {}, {"Tool image.png"}},
        {R"([{"type": "document", "mimeType": "application/pdf", )" + png + R"(}])", {}, {"Tool document.pdf"}},
        {R"([{"type": "image", "url": "data:application/pdf;base64,)" + pngSignatureBase64 + R"("}])", {}, {"Tool image.pdf"}},
        {R"([{"type": "image", "title": "shot.jpg", "mimeType": "image/png", )" + png + R"(}])", {}, {"shot.jpg"}},
        {R"([{"type": "image", "mimeType": "IMAGE/PNG", )" + png + R"(}])", {unavailable}, {}},
        {R"([{"type": "image", "mimeType": "image/png", "data": "iVBO RwKGgo="}])", {unavailable}, {}},
        {R"([{"type": "image", "url": "data:image/png;charset=x;base64,)" + pngSignatureBase64 + R"("}])", {unavailable}, {}},
        {R"([{"type": "image", "url": "data:image/png,abc"}])", {"Embedded media is not valid base64 content."}, {}},
        {R"([{"type": "resource", "resource": {"text": "inline"}}, {"type": "resource", "resource": {}}])",
         {"inline", "Resource content is unavailable."}, {}},
        {R"([{"type": "resource", "name": "blob", "resource": {"mimeType": "image/gif", "blob": ")" + pngSignatureBase64 + R"("}}])",
         {}, {"blob.gif"}},
        {R"([{"type": "resource_link", "name": "Docs"}])",
         {"Docs", "This resource needs its provider or an interactive tool view; it is not opened automatically."}, {}},
        {R"([{"type": "audio"}, {"type": "encrypted_content"}, {"type": "chart"}, 5, {"type": "chart", "text": "t"}])",
         {"Audio returned by tool. Playback is not connected.", "Unsupported tool content.", "Unsupported tool content.",
          "t"},
         {}},
        {R"({"type": "text", "text": "object"})", {}, {}},
        {R"(null)", {}, {}},
    };
    for (const Case &test : cases) {
        const ToolContent content = decoded(test.content);
        EXPECT_EQ(content.lines(), test.lines) << test.content;
        std::vector<std::string> names;
        for (const ConversationAttachment &attachment : content.attachments())
            names.push_back(attachment.name);
        EXPECT_EQ(names, test.attachmentNames) << test.content;
    }
    EXPECT_EQ(decoded(R"([{"type": "text", "text": "x"}, {"type": "image", "mimeType": "image/png", "data": ")" + pngSignatureBase64
                      + R"("}])")
                  .attachments()[0]
                  .id,
              "R:media:1");
}

TEST(ToolContent, KeepsAttachmentsWithinTheirBudget)
{
    std::string seventeen = "[";
    for (int index = 0; index < 17; ++index)
        seventeen += std::string(index ? "," : "") + R"({"type": "image", "mimeType": "image/png", "data": ")" + pngSignatureBase64 + R"("})";
    seventeen += "]";
    const ToolContent many = decoded(seventeen);
    EXPECT_EQ(many.attachments().size(), 16u);
    EXPECT_EQ(many.lines(), std::vector<std::string>{unavailable});

    const std::string one = R"([{"type": "image", "mimeType": "image/png", "data": ")" + pngSignatureBase64 + R"("}])";
    EXPECT_TRUE(decoded(one, -1).attachments().empty());
    EXPECT_TRUE(decoded(one, 7).attachments().empty()) << "eight decoded bytes exceed a budget of seven";
    EXPECT_EQ(decoded(one, 8).attachments().size(), 1u);
    EXPECT_EQ(decoded(one, -5).byteLimit(), 0);
    EXPECT_EQ(decoded(one, ToolContent::largestBudget + 1).byteLimit(), ToolContent::largestBudget);

    // Beyond the budget of one item, however large the whole budget is.
    const std::string large = QByteArray(33'554'433, 'x').toBase64().toStdString();
    const ToolContent oversized = decoded(R"([{"type": "image", "mimeType": "image/png", "data": ")" + large + R"("}])",
                                          ToolContent::largestBudget + 1);
    EXPECT_TRUE(oversized.attachments().empty());
    EXPECT_EQ(oversized.lines(), std::vector<std::string>{unavailable});
}

TEST(ToolContent, OffersRemoteLinksOnceAndFencesText)
{
    const ToolContent content = decoded(R"([{"type": "text", "text": "```code"},
        {"type": "resource_link", "title": "Spec", "uri": "https://example.test/a"},
        {"type": "resource_link", "uri": "https://example.test/a"},
        {"type": "image", "url": "ftp://example.test/i.png"}])");
    EXPECT_EQ(content.markdown(),
              "````text\n```code\nSpec\nRemote resource \u00B7 open in browser to view.\nResource link\n"
              "Remote resource \u00B7 open in browser to view.\n"
              "This resource needs its provider or an interactive tool view; it is not opened automatically.\n````\n\n"
              "[Open resource in browser](<https://example.test/a>)");
    EXPECT_EQ(content.links(), std::vector<QUrl>{QUrl(QStringLiteral("https://example.test/a"))});
    EXPECT_EQ(decoded(R"([{"type": "encrypted_content"}])").markdown(), "");
}

// A tool may return tens of thousands of links. Keeping each once compared
// every link with all those before it, which took minutes; a set of those
// offered now stands beside their list.
TEST(ToolContent, OffersEachOfManyLinksOnceInTheirOrder)
{
    constexpr int count = 60'000;
    JSONValue::Array blocks;
    for (int index = 0; index < count; ++index)
        blocks.push_back(JSONValue::makeObject(
            {{"type", "resource_link"}, {"uri", "https://example.test/" + std::to_string(index % (count / 2))}}));
    const ToolContent content(JSONValue(std::move(blocks)), "R", ToolContent::largestBudget);
    ASSERT_EQ(content.links().size(), std::size_t(count / 2));
    EXPECT_EQ(content.links().front(), QUrl(QStringLiteral("https://example.test/0")));
    EXPECT_EQ(content.links().back(), QUrl(QStringLiteral("https://example.test/29999")));
}

TEST(ToolContent, AcceptsGeneratedImagesOnlyOfImageTypes)
{
    const auto bare = ToolContent::generatedImage(pngSignatureBase64, "g");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, "g:generated");
    EXPECT_EQ(bare->name, "Generated image.png");
    EXPECT_EQ(bare->mediaType, "image/png");
    const auto url = ToolContent::generatedImage("data:image/webp;base64," + pngSignatureBase64, "g");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->id, "g:media:0");
    EXPECT_EQ(url->name, "Tool image.webp");
    const std::string pdf = QByteArray("%PDF-1.4 body").toBase64().toStdString();
    EXPECT_FALSE(ToolContent::generatedImage(pdf, "g"));
    EXPECT_FALSE(ToolContent::generatedImage("data:application/pdf;base64," + pdf, "g"));
    EXPECT_FALSE(ToolContent::generatedImage("", "g"));
    EXPECT_FALSE(ToolContent::generatedImage("not base64", "g"));
    // Named by the bytes, whatever a caller would call them.
    const auto gif = ToolContent::generatedImage(QByteArray("GIF89a\1\0\1\0\0\0\0;", 14).toBase64().toStdString(), "g");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->mediaType, "image/gif");
    EXPECT_EQ(gif->name, "Generated image.gif");
}

} // namespace
} // namespace quorl
