#include "conversations/conversation_task.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/token_usage.h"
#include "core/json/json_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Status = ConversationTask::Status;

TEST(ConversationTask, ParsesToDoListsWhole)
{
    const auto parse = [](const char *text) { return ConversationTask::parse(JSONValue::decode(text)); };
    EXPECT_EQ(parse(R"([{"content": "a", "status": "completed", "activeForm": 3, "extra": 1},
                        {"content": "b", "status": "in_progress", "activeForm": "Doing b"}])"),
              (std::vector<ConversationTask>{{"a", Status::completed, std::nullopt}, {"b", Status::inProgress, "Doing b"}}));
    EXPECT_EQ(parse("[]"), std::vector<ConversationTask>{});
    for (const char *refused : {R"([{"content": "a", "status": "in-progress"}])", R"([{"content": "a", "status": "done"},
                                   {"content": "b", "status": "pending"}])", R"([{"status": "pending"}])", R"({"content": "a"})",
                                "null"})
        EXPECT_FALSE(parse(refused)) << refused;
}

TEST(ConversationTask, ReadsCodexPlansWhole)
{
    const std::pair<const char *, std::optional<std::vector<ConversationTask>>> cases[] = {
        {R"([{"step": "Read the parser", "status": "completed", "activeForm": "Reading", "extra": 1},
             {"step": "Fix the test", "status": "inProgress"},
             {"step": "Commit", "status": "pending"}])",
         std::vector<ConversationTask>{{"Read the parser", Status::completed, std::nullopt},
                                       {"Fix the test", Status::inProgress, std::nullopt},
                                       {"Commit", Status::pending, std::nullopt}}},
        {"[]", std::vector<ConversationTask>{}},
        // Claude's word for a running step is not Codex's.
        {R"([{"step": "a", "status": "pending"}, {"step": "b", "status": "in_progress"}])", std::nullopt},
        {R"([{"step": "a", "status": "Completed"}])", std::nullopt},
        {R"([{"step": "a", "status": "done"}])", std::nullopt},
        {R"([{"step": "a"}])", std::nullopt},
        {R"([{"content": "a", "status": "pending"}])", std::nullopt},
        {R"([{"step": 3, "status": "pending"}])", std::nullopt},
        {R"([{"step": "a", "status": "pending"}, "b"])", std::nullopt},
        {R"({"step": "a", "status": "pending"})", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ConversationTask::codexPlan(JSONValue::decode(text)), expected) << text;
}

TEST(TokenUsage, CountsOnlyWholeNonNegativeNumbers)
{
    const auto usage = [](const char *text) { return TokenUsage::fromUsage(JSONValue::decode(text)); };
    EXPECT_EQ(usage(R"({"input_tokens": 3, "output_tokens": -1, "cache_read_input_tokens": 2.5,
                        "cache_creation_input_tokens": 4})"),
              (TokenUsage{3, std::nullopt, std::nullopt, 4}));
    EXPECT_FALSE(usage(R"({"input_tokens": "3"})"));
    EXPECT_FALSE(usage(R"([1])"));
}

TEST(TranscriptCompaction, WordsItsCountsShort)
{
    const std::vector<std::pair<TranscriptCompaction, std::string>> cases{
        {{std::nullopt, std::nullopt}, "Compacted"},
        {{180'000, 24'000}, "Reclaimed 156k tokens: 180k before, 24k after"},
        {{100, 400}, "Reclaimed 0 tokens: 100 before, 400 after"},
        {{999'499, std::nullopt}, "999k tokens before"},
        {{999'500, std::nullopt}, "1.0M tokens before"},
        {{std::nullopt, 1'234'567}, "1.2M tokens after compaction"},
        {{INT64_MAX, -5}, "Reclaimed 9223372036854.8M tokens: 9223372036854.8M before, 0 after"},
    };
    for (const auto &[compaction, text] : cases)
        EXPECT_EQ(compaction.text(), text);
}

} // namespace
} // namespace quorl
