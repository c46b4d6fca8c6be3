#include "conversations/composer/conversation_attachment.h"
#include "core/json/json_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ConversationAttachment, RebuildsOnlyBase64HistoryBlocks)
{
    struct Case {
        std::string block;
        std::optional<std::pair<std::string, std::string>> nameAndType;
    };
    const std::vector<Case> cases{
        {R"({"source": {"type": "base64", "media_type": "application/pdf", "data": "JVBERg=="}})",
         std::pair{"PDF document", "application/pdf"}},
        {R"({"title": "plan.pdf", "source": {"type": "base64", "media_type": "application/pdf", "data": "JVBERg=="}})",
         std::pair{"plan.pdf", "application/pdf"}},
        {R"({"title": 4, "source": {"type": "base64", "media_type": "image/gif", "data": "R0lGOA=="}})",
         std::pair{"Image", "image/gif"}},
        {R"({"source": {"type": "url", "media_type": "image/png", "url": "https://x.test/a.png"}})", std::nullopt},
        {R"({"source": {"type": "base64", "data": "R0lGOA=="}})", std::nullopt},
        {R"({"source": {"type": "base64", "media_type": "image/gif", "data": "R0lGOA"}})", std::nullopt},
        {R"({"source": {"type": "base64", "media_type": "image/gif", "data": "R0l*OA=="}})", std::nullopt},
        {R"({"type": "image"})", std::nullopt},
    };
    for (const Case &test : cases) {
        const auto attachment = ConversationAttachment::fromBlock(JSONValue::decode(test.block), "B:attachment:0");
        ASSERT_EQ(attachment.has_value(), test.nameAndType.has_value()) << test.block;
        if (!attachment)
            continue;
        EXPECT_EQ(attachment->id, "B:attachment:0");
        EXPECT_EQ(attachment->name, test.nameAndType->first);
        EXPECT_EQ(attachment->mediaType, test.nameAndType->second);
        EXPECT_FALSE(attachment->path);
    }
    EXPECT_EQ(ConversationAttachment::fromBlock(JSONValue::decode(cases[0].block), "x")->data, QByteArray("%PDF"));
}

} // namespace
} // namespace quorl
