#include "core/conversations/conversation.h"
#include "core/json/decoding_error.h"
#include "support/json_value_printer.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const Date now{std::chrono::milliseconds(1'800'000'000'250)};

std::set<std::string> keysOf(const JSONValue &object)
{
    std::set<std::string> keys;
    for (const auto &member : *object.objectMembers())
        keys.insert(member.first);
    return keys;
}

JSONValue minimalJSON(std::string_view extra = "")
{
    return JSONValue::decode(R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude",)"
                             R"("project":"/p","title":"T","created":10.25)" +
                             std::string(extra) + "}");
}

TEST(Conversation, StartsAsAnAdHocConversationWithOnlyTheRequiredKeys)
{
    const Conversation conversation = Conversation::create(Provider::codex, "/work/app", now);
    EXPECT_FALSE(conversation.id.isNull());
    EXPECT_NE(Conversation::create(Provider::codex, "/work/app", now).id, conversation.id);
    EXPECT_EQ(conversation.title, "New conversation");
    EXPECT_EQ(conversation.created, now);
    EXPECT_EQ(conversation.role, ConversationRole::adhoc);
    EXPECT_FALSE(conversation.sessionID || conversation.workflowProject || conversation.forkedFrom ||
                 conversation.lastActivity || conversation.pinned || conversation.subject || conversation.document);
    const JSONValue json = encodeConversation(conversation);
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"id", "provider", "project", "title", "created", "role"}));
    EXPECT_EQ(json["role"], JSONValue("adhoc"));
    EXPECT_EQ(json["provider"], JSONValue("codex"));
}

TEST(Conversation, RoundTripsEveryField)
{
    Conversation conversation = Conversation::create(Provider::claude, "/work/app", now);
    conversation.sessionID = "thread-1";
    conversation.workflowProject = "/work/main";
    conversation.title = "Fix the build";
    conversation.forkedFrom = QUuid::createUuid();
    conversation.lastActivity = now + std::chrono::seconds(90);
    conversation.pinned = false;
    conversation.role = ConversationRole::releaseAgent;
    conversation.subject = AgentToolSubject{"release", "R-1"};
    conversation.document = "patterns/errors.md";
    const JSONValue json = encodeConversation(conversation);
    EXPECT_EQ(json["id"].string(), conversation.id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    EXPECT_EQ(json["pinned"], JSONValue(false));
    EXPECT_EQ(decodeConversation(JSONValue::decode(json.encode())), conversation);
}

TEST(Conversation, ReadsAMissingOrNullRoleAsAdHocAndLegacyRolesAsTheirSuccessors)
{
    EXPECT_EQ(decodeConversation(minimalJSON()).role, ConversationRole::adhoc);
    EXPECT_EQ(decodeConversation(minimalJSON(R"(,"role":null,"pinned":null)")).role, ConversationRole::adhoc);
    EXPECT_EQ(decodeConversation(minimalJSON(R"(,"pinned":null)")).pinned, std::nullopt);
    const Conversation legacy = decodeConversation(minimalJSON(R"(,"role":"spike","unknown":[1])"));
    EXPECT_EQ(legacy.role, ConversationRole::planner);
    EXPECT_EQ(encodeConversation(legacy)["role"], JSONValue("planner"));
    const Conversation empty = decodeConversation(minimalJSON(R"(,"subject":{"kind":"","id":""})"));
    EXPECT_EQ(empty.subject, (AgentToolSubject{"", ""}));
}

TEST(Conversation, RefusesDocumentsThatMissOrMistypeAMember)
{
    const std::vector<std::string> broken{
        R"({"provider":"claude","project":"/p","title":"T","created":1})",
        R"({"id":"x","provider":"claude","project":"/p","title":"T","created":1})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"Claude","project":"/p","title":"T","created":1})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude","project":null,"title":"T","created":1})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude","project":"/p","title":"T","created":"1"})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude","project":"/p","title":"T"})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude","project":"/p","title":"T","created":1,"role":"boss"})",
        R"({"id":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","provider":"claude","project":"/p","title":"T","created":1,"pinned":1})",
        R"([1])",
    };
    for (const std::string &text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeConversation(JSONValue::decode(text)), DecodingError);
    }
}

TEST(Conversation, RecencyIsTheLaterOfCreationAndLastActivity)
{
    Conversation conversation = Conversation::create(Provider::codex, "/p", now);
    EXPECT_EQ(conversation.recency(), now);
    conversation.lastActivity = now - std::chrono::seconds(1);
    EXPECT_EQ(conversation.recency(), now);
    conversation.lastActivity = now + std::chrono::seconds(1);
    EXPECT_EQ(conversation.recency(), *conversation.lastActivity);
}

} // namespace
} // namespace quorl
