#include "conversations/conversation_window_target.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "project/ordered_json.h"

#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid conversationID = QUuid::fromString(QStringLiteral("{0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30}"));

std::vector<std::string> keys(const OrderedJSON &encoded)
{
    std::vector<std::string> result;
    for (const OrderedJSON::Member &member : encoded.members())
        result.push_back(member.key);
    return result;
}

TEST(ConversationWindowTargetTest, EncodesIdPreviewAndTheTabOnlyWhenSetAndReadsItBack)
{
    struct Case {
        ConversationWindowTarget target;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {{conversationID, false, std::nullopt}, {"id", "preview"}},
        {{conversationID, true, ConversationInspectorTab::files}, {"id", "preview", "inspector"}},
        {{conversationID, false, ConversationInspectorTab::details}, {"id", "preview", "inspector"}},
    };
    for (const Case &c : cases) {
        const OrderedJSON encoded = c.target.encoded();
        EXPECT_EQ(keys(encoded), c.keys);
        EXPECT_EQ(encoded["id"]->text(), "0B7C2A51-93A4-4D0E-8F7E-2C1D5F6A9B30");
        const ConversationWindowTarget read =
            ConversationWindowTarget::decoded(JSONValue::decode(encoded.rendered(0)));
        EXPECT_EQ(read.id, c.target.id);
        EXPECT_EQ(read.preview, c.target.preview);
        EXPECT_EQ(read.inspector, c.target.inspector);
    }
    EXPECT_EQ(ConversationWindowTarget::decoded(JSONValue::decode(
                  R"({"id": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30", "preview": false, "inspector": "Files & git"})"))
                  .inspector,
              ConversationInspectorTab::files);
}

TEST(ConversationWindowTargetTest, RefusesAMissingOrMistypedIdOrPreviewAndAnUnknownTab)
{
    const char *refused[] = {
        R"({"preview": false})",
        R"({"id": "not a uuid", "preview": false})",
        R"({"id": 7, "preview": false})",
        R"({"id": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30"})",
        R"({"id": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30", "preview": "false"})",
        R"({"id": "0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30", "preview": false, "inspector": "files"})",
        R"(["0b7c2a51-93a4-4d0e-8f7e-2c1d5f6a9b30", false])",
    };
    for (const char *text : refused)
        EXPECT_THROW(ConversationWindowTarget::decoded(JSONValue::decode(text)), DecodingError) << text;
}

TEST(ConversationWindowTargetTest, IdentityIgnoresTheTabButTellsASampleFromTheRealConversation)
{
    const ConversationWindowTarget plain{conversationID, false, std::nullopt};
    const ConversationWindowTarget withTab{conversationID, false, ConversationInspectorTab::claude};
    const ConversationWindowTarget sample{conversationID, true, std::nullopt};
    EXPECT_EQ(plain, withTab);
    EXPECT_EQ(windowIdentity(plain), windowIdentity(withTab));
    EXPECT_NE(plain, sample);
    EXPECT_NE(windowIdentity(plain), windowIdentity(sample));
    const std::unordered_set<ConversationWindowTarget> windows{plain, withTab, sample};
    EXPECT_EQ(windows.size(), 2u);
}

TEST(ConversationWindowTargetTest, InspectorTabsReadOnlyTheirExactTitles)
{
    std::vector<std::string> titles;
    for (const ConversationInspectorTab tab : allConversationInspectorTabs()) {
        titles.emplace_back(rawValue(tab));
        EXPECT_EQ(conversationInspectorTabFromRawValue(rawValue(tab)), tab);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Claude", "Files & git", "Attachments", "Details"}));
    EXPECT_FALSE(conversationInspectorTabFromRawValue("claude"));
}

} // namespace
} // namespace quorl
