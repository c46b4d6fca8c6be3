#include "conversations/conversation_recency.h"
#include "conversations/usage/prompt_cache_note.h"
#include "conversations/usage/prompt_cache_state.h"
#include "core/json/json_value.h"
#include "support/json_value_printer.h"

#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

Date at(const char *text)
{
    return ConversationRecency::timestamp(JSONValue(text)).value();
}

// A main-thread assistant line at noon: 10 fresh input tokens, 5,000 read
// from the cache, none written.
JSONValue assistantLine()
{
    return JSONValue::decode(R"({"type": "assistant", "uuid": "line-1", "timestamp": "2027-01-15T12:00:00.500Z",
        "message": {"id": "msg_1", "model": "claude-opus-4-1", "usage": {"input_tokens": 10,
            "cache_read_input_tokens": 5000, "cache_creation_input_tokens": 0, "output_tokens": 7}}})");
}

void setUsage(JSONValue &line, const std::string &key, JSONValue value)
{
    JSONValue message = line["message"];
    JSONValue usage = message["usage"];
    usage.set(key, std::move(value));
    message.set("usage", std::move(usage));
    line.set("message", std::move(message));
}

void setMessage(JSONValue &line, const std::string &key, JSONValue value)
{
    JSONValue message = line["message"];
    message.set(key, std::move(value));
    line.set("message", std::move(message));
}

TEST(PromptCacheState, ObservingFollowsOnlyNewerMainThreadRequests)
{
    const Date now = at("2027-01-15T13:00:00Z");
    const Date noon = at("2027-01-15T12:00:00.500Z");
    const PromptCacheState longCache{"msg_0", at("2027-01-15T11:59:00Z"), 3600, 900};
    const PromptCacheState sameMessage{"msg_1", at("2027-01-15T11:58:00Z"), 300, 900};
    const PromptCacheState later{"msg_0", noon + 1s, 300, 900};
    struct Case {
        const char *name;
        std::function<void(JSONValue &)> change;
        std::optional<PromptCacheState> previous;
        std::optional<PromptCacheState> expected;
    };
    const auto none = [](JSONValue &) {};
    const std::vector<Case> cases{
        {"first request", none, std::nullopt, PromptCacheState{"msg_1", noon, 300, 5010}},
        {"a person's line", [](JSONValue &l) { l.set("type", "user"); }, std::nullopt, std::nullopt},
        {"a sub-agent's line", [](JSONValue &l) { l.set("parent_tool_use_id", "toolu_1"); }, std::nullopt,
         std::nullopt},
        {"a side chain", [](JSONValue &l) { l.set("isSidechain", true); }, std::nullopt, std::nullopt},
        {"side chain as text", [](JSONValue &l) { l.set("isSidechain", "true"); }, std::nullopt,
         PromptCacheState{"msg_1", noon, 300, 5010}},
        {"synthetic flag", [](JSONValue &l) { l.set("isSynthetic", true); }, std::nullopt, std::nullopt},
        {"synthetic model", [](JSONValue &l) { setMessage(l, "model", "<synthetic>"); }, std::nullopt, std::nullopt},
        {"no cache writes count", [](JSONValue &l) { setUsage(l, "cache_creation_input_tokens", nullptr); },
         std::nullopt, std::nullopt},
        {"no output count is fine", [](JSONValue &l) { setUsage(l, "output_tokens", nullptr); }, std::nullopt,
         PromptCacheState{"msg_1", noon, 300, 5010}},
        {"an empty prompt",
         [](JSONValue &l) {
             setUsage(l, "input_tokens", 0);
             setUsage(l, "cache_read_input_tokens", 0);
         },
         std::nullopt, std::nullopt},
        {"keeps the hour cache without writes", none, longCache, PromptCacheState{"msg_1", noon, 3600, 5010}},
        {"hour cache written",
         [](JSONValue &l) { setUsage(l, "cache_creation", JSONValue::makeObject({{"ephemeral_1h_input_tokens", 1}})); },
         std::nullopt, PromptCacheState{"msg_1", noon, 3600, 5010}},
        {"five-minute cache written",
         [](JSONValue &l) { setUsage(l, "cache_creation", JSONValue::makeObject({{"ephemeral_5m_input_tokens", 4}})); },
         longCache, PromptCacheState{"msg_1", noon, 300, 5010}},
        {"both caches written",
         [](JSONValue &l) {
             setUsage(l, "cache_creation",
                      JSONValue::makeObject({{"ephemeral_5m_input_tokens", 4}, {"ephemeral_1h_input_tokens", 2}}));
         },
         std::nullopt, PromptCacheState{"msg_1", noon, 3600, 5010}},
        {"fractional hour count",
         [](JSONValue &l) { setUsage(l, "cache_creation", JSONValue::makeObject({{"ephemeral_1h_input_tokens", 1.5}})); },
         std::nullopt, PromptCacheState{"msg_1", noon, 300, 5010}},
        {"no message id", [](JSONValue &l) { setMessage(l, "id", nullptr); }, std::nullopt,
         PromptCacheState{"line-1", noon, 300, 5010}},
        {"no id at all",
         [](JSONValue &l) {
             setMessage(l, "id", nullptr);
             l.set("uuid", nullptr);
         },
         std::nullopt, std::nullopt},
        {"no time, same message", [](JSONValue &l) { l.set("timestamp", nullptr); }, sameMessage,
         PromptCacheState{"msg_1", sameMessage.lastRequestAt, 300, 5010}},
        {"no time, another message", [](JSONValue &l) { l.set("timestamp", "yesterday"); }, longCache,
         PromptCacheState{"msg_1", now, 3600, 5010}},
        {"a second older", none, later, std::nullopt},
        {"newer than a request from a clock set back since", none, PromptCacheState{"msg_0", now + 24h, 300, 900},
         PromptCacheState{"msg_1", noon, 300, 5010}},
        {"the same instant", none, PromptCacheState{"msg_0", noon, 300, 900}, PromptCacheState{"msg_1", noon, 300, 5010}},
    };
    for (const Case &test : cases) {
        JSONValue line = assistantLine();
        test.change(line);
        EXPECT_EQ(PromptCacheState::observing(line, test.previous, now), test.expected) << test.name;
    }
}

TEST(PromptCacheState, DurationsRaiseToWholeSeconds)
{
    const std::pair<double, const char *> cases[] = {
        {-5, "0s"},      {0, "0s"},          {0.2, "1s"},        {59.5, "1m 0s"},   {245, "4m 5s"},
        {3599, "59m 59s"}, {3600, "1h 0m"}, {3661, "1h 1m"}, {90'000, "25h 0m"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PromptCacheState::duration(seconds), text) << seconds;
}

TEST(PromptCacheState, TheCacheIsColdFromItsExpiryOn)
{
    const PromptCacheState cache{"msg_1", at("2027-01-15T12:00:00Z"), 300, 1};
    const Date almost = at("2027-01-15T12:04:59Z");
    const Date expiry = at("2027-01-15T12:05:00Z");
    EXPECT_EQ(cache.expiry(), expiry);
    EXPECT_LT(almost, cache.expiry());
    EXPECT_EQ(PromptCacheState::duration(std::chrono::duration<double>(cache.expiry() - almost).count()), "1s");
    EXPECT_FALSE(expiry < cache.expiry());
    EXPECT_EQ(PromptCacheState::duration(std::chrono::duration<double>(expiry - cache.lastRequestAt).count()), "5m 0s");
}

// The previous request was at noon with a prompt of 20,000 tokens and a
// five-minute cache; the event re-writes 10,000 tokens to it.
TEST(PromptCacheNote, NotesOnlyARewriteOfMostOfTheCooledPrompt)
{
    const Date now = at("2027-01-15T12:30:00Z");
    const PromptCacheState previous{"msg_0", at("2027-01-15T12:00:00Z"), 300, 20'000};
    const auto event = [](const char *timestamp, std::int64_t written) {
        JSONValue line = assistantLine();
        line.set("timestamp", timestamp);
        setUsage(line, "cache_creation_input_tokens", written);
        return line;
    };
    struct Case {
        const char *name;
        JSONValue event;
        std::optional<PromptCacheState> previous;
        std::optional<std::string> text;
    };
    const char *expiry = "2027-01-15T12:05:00Z";
    JSONValue sameMessage = event(expiry, 10'000);
    setMessage(sameMessage, "id", "msg_0");
    JSONValue subagent = event(expiry, 10'000);
    subagent.set("parent_tool_use_id", "toolu_1");
    JSONValue sidechain = event(expiry, 10'000);
    sidechain.set("isSidechain", true);
    JSONValue synthetic = event(expiry, 10'000);
    synthetic.set("isSynthetic", true);
    JSONValue person = event(expiry, 10'000);
    person.set("type", "user");
    JSONValue untimed = event(expiry, 10'000);
    untimed.set("timestamp", nullptr);
    JSONValue noCount = event(expiry, 10'000);
    setUsage(noCount, "cache_creation_input_tokens", nullptr);
    const std::vector<Case> cases{
        {"exactly at the expiry", event(expiry, 10'000), previous, "Resent 10k tokens: the cache had cooled."},
        {"a millisecond early", event("2027-01-15T12:04:59.999Z", 10'000), previous, std::nullopt},
        {"too few tokens", event(expiry, 9'999), previous, std::nullopt},
        {"less than half the prompt", event(expiry, 10'000), PromptCacheState{"msg_0", previous.lastRequestAt, 300, 20'001},
         std::nullopt},
        {"the same message again", sameMessage, previous, std::nullopt},
        {"a sub-agent", subagent, previous, std::nullopt},
        {"a side chain", sidechain, previous, std::nullopt},
        {"a synthetic message", synthetic, previous, std::nullopt},
        {"not the agent", person, previous, std::nullopt},
        {"no cache writes count", noCount, previous, std::nullopt},
        {"no earlier request", event(expiry, 10'000), std::nullopt, std::nullopt},
        {"untimed, judged now", untimed, previous, "Resent 10k tokens: the cache had cooled."},
        {"a whole prompt", event("2027-01-15T13:00:00Z", 156'000), PromptCacheState{"msg_0", previous.lastRequestAt, 3600, 180'000},
         "Resent 156k tokens: the cache had cooled."},
        {"an hour cache still warm", event("2027-01-15T12:30:00Z", 156'000),
         PromptCacheState{"msg_0", previous.lastRequestAt, 3600, 180'000}, std::nullopt},
    };
    for (const Case &test : cases) {
        const auto note = PromptCacheNote::note(test.event, test.previous, now);
        EXPECT_EQ(note ? std::optional(note->text) : std::nullopt, test.text) << test.name;
    }

    TranscriptEntry expected;
    expected.id = "cache-cooled:msg_1";
    expected.role = "Cache cooled";
    expected.text = "Resent 10k tokens: the cache had cooled.";
    EXPECT_EQ(PromptCacheNote::note(event(expiry, 10'000), previous, now), expected);
    EXPECT_EQ(expected.category(), TranscriptEntry::Category::notice);
}

} // namespace
} // namespace quorl
