#include "core/json/decoding_error.h"
#include "core/quorl_error.h"
#include "core/rpc/agent_tool_call.h"
#include "support/json_value_printer.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const char *const needsConversation = "A Quorl tool call needs a conversation and a tool.";
const char *const needsObject = "Quorl tool arguments must be an object.";
const char *const needsRole = "A Quorl tool call's role must be a name.";
const char *const needsSubject = "A Quorl tool call's subject needs a kind and an id.";

struct RefusalCase {
    const char *parameters;
    const char *sentence;
};

TEST(AgentToolCall, RefusesParametersWithTheFirstFailingChecksSentence)
{
    const std::vector<RefusalCase> cases{
        {R"([1])", needsConversation},
        {R"({"conversationId":"c","arguments":{}})", needsConversation},
        {R"({"conversationId":7,"tool":"t","arguments":{}})", needsConversation},
        {R"({"conversationId":"","tool":"t","arguments":{}})", needsConversation},
        {R"({"conversationId":"c","tool":"","arguments":{}})", needsConversation},
        {R"({"conversationId":"c","tool":"t","role":"","subject":{}})", needsObject},
        {R"({"conversationId":"c","tool":"t","arguments":[]})", needsObject},
        {R"({"conversationId":"c","tool":"t","arguments":null})", needsObject},
        {R"({"conversationId":"c","tool":"t","arguments":{},"role":""})", needsRole},
        {R"({"conversationId":"c","tool":"t","arguments":{},"role":3})", needsRole},
        {R"({"conversationId":"c","tool":"t","arguments":{},"role":["planner"]})", needsRole},
        {R"({"conversationId":"c","tool":"t","arguments":{},"role":false,"subject":{}})", needsRole},
        {R"({"conversationId":"c","tool":"t","arguments":{},"subject":{}})", needsSubject},
        {R"({"conversationId":"c","tool":"t","arguments":{},"subject":{"kind":"story"}})", needsSubject},
        {R"({"conversationId":"c","tool":"t","arguments":{},"subject":{"kind":"story","id":""}})", needsSubject},
        {R"({"conversationId":"c","tool":"t","arguments":{},"subject":"story"})", needsSubject},
    };
    for (const RefusalCase &item : cases) {
        SCOPED_TRACE(item.parameters);
        try {
            AgentToolCall::from(JSONValue::decode(item.parameters));
            FAIL() << "accepted";
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), item.sentence);
        }
    }
}

TEST(AgentToolCall, TakesTheValuesExactlyAsSent)
{
    const AgentToolCall call = AgentToolCall::from(JSONValue::decode(
        R"({"conversationId":"C-1","tool":"record_finding","arguments":{"text":" x "},"role":" ",)"
        R"("subject":{"kind":"story","id":"S 1","extra":true},"other":1})"));
    const AgentToolCall expected{"C-1", "record_finding", JSONValue::decode(R"({"text":" x "})"), " ",
                                 AgentToolSubject{"story", "S 1"}};
    EXPECT_EQ(call, expected);

    const AgentToolCall bare = AgentToolCall::from(
        JSONValue::decode(R"({"conversationId":"c","tool":"t","arguments":{},"role":null,"subject":null})"));
    EXPECT_EQ(bare.arguments, JSONValue::makeObject());
    EXPECT_EQ(bare.role, std::nullopt);
    EXPECT_EQ(bare.subject, std::nullopt);
}

TEST(AgentToolSubject, RoundTripsAndAcceptsEmptyTextWhenDecoded)
{
    const AgentToolSubject subject{"epic", "E-2"};
    EXPECT_EQ(decodeAgentToolSubject(encodeAgentToolSubject(subject)), subject);
    EXPECT_EQ(decodeAgentToolSubject(JSONValue::decode(R"({"kind":"","id":""})")), (AgentToolSubject{"", ""}));
    try {
        decodeAgentToolSubject(JSONValue::decode(R"({"kind":"story","id":4})"), "subject");
        FAIL() << "decoded a number id";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.codingPath(), "subject.id");
    }
    EXPECT_THROW(decodeAgentToolSubject(JSONValue::decode(R"({"kind":"story"})")), DecodingError);
    EXPECT_THROW(decodeAgentToolSubject(JSONValue::decode(R"("story")")), DecodingError);
}

} // namespace
} // namespace quorl
