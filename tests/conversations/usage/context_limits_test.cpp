#include "conversations/usage/context_limits.h"
#include "core/json/decoding_error.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(ContextLimits, MissingKeysTakeTheirDefaults)
{
    EXPECT_EQ(ContextLimits::decode(JSONValue::makeObject()), ContextLimits{});
    const ContextLimits limits = ContextLimits::decode(JSONValue::decode(R"({"compactTokenLimit": 7, "compactTokenLimitByModel": {"opus": 9}})"));
    EXPECT_EQ(limits.compactTokenLimit, 7);
    EXPECT_EQ(limits.compactTokenLimitByModel.at("opus"), 9);
    EXPECT_EQ(limits.idleFloorTokens, 150'000);
}

TEST(ContextLimits, ReadsTheOlderSwitchWhenTheModeIsAbsent)
{
    EXPECT_EQ(ContextLimits::decode(JSONValue::decode(R"({"compactAtTokenLimit": false})")).compactionMode, CompactionMode::off);
    EXPECT_EQ(ContextLimits::decode(JSONValue::decode(R"({"compactAtTokenLimit": true})")).compactionMode,
              CompactionMode::atLimitAndWhenIdle);
    EXPECT_EQ(ContextLimits::decode(JSONValue::decode(R"({"compactionMode": "at_limit", "compactAtTokenLimit": false})")).compactionMode,
              CompactionMode::atLimit);
    EXPECT_THROW(ContextLimits::decode(JSONValue::decode(R"({"compactionMode": "sometimes"})")), DecodingError);
}

TEST(ContextLimits, RoundTripsThroughTheFileAndRefusesTextThatIsNotJSON)
{
    QTemporaryDir dir;
    const fs::path directory(dir.path().toStdString());
    EXPECT_EQ(ContextLimits::read(directory), std::nullopt);
    ContextLimits limits;
    limits.compactionMode = CompactionMode::atLimit;
    limits.compactTokenLimitByModel["sonnet"] = 100;
    limits.write(directory);
    EXPECT_EQ(ContextLimits::read(directory), limits);
    std::ofstream(directory / contextLimitsFileName) << "{ not json";
    EXPECT_ANY_THROW(ContextLimits::read(directory));
}

TEST(ContextLimits, OneMistypedKeyMakesTheWholeFileUnusable)
{
    struct Case {
        const char *json;
        std::optional<CompactionMode> mode; // none: the file does not decode
    };
    const Case cases[] = {
        {R"({})", CompactionMode::atLimitAndWhenIdle},
        {R"({"compactAtTokenLimit": true})", CompactionMode::atLimitAndWhenIdle},
        {R"({"compactAtTokenLimit": false})", CompactionMode::off},
        {R"({"compactAtTokenLimit": true, "compactionMode": "at_limit"})", CompactionMode::atLimit},
        {R"({"compactAtTokenLimit": "yes", "compactionMode": "off"})", CompactionMode::off},
        {R"({"compactionMode": null, "compactAtTokenLimit": null, "unknown": [1]})", CompactionMode::atLimitAndWhenIdle},
        {R"({"compactAtTokenLimit": "yes"})", std::nullopt},
        {R"({"compactionMode": "sometimes", "preserveRecentTurns": 3})", std::nullopt},
        {R"({"compactTokenLimit": "500000", "preserveRecentTurns": 3})", std::nullopt},
        {R"({"compactTokenLimit": 1.5})", std::nullopt},
        {R"({"compactTokenLimitByModel": {"opus": "big"}})", std::nullopt},
        {R"({"compactTokenLimitByModel": [1]})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const fs::path directory(dir.path().toStdString());
        std::ofstream(directory / contextLimitsFileName) << c.json;
        if (!c.mode) {
            EXPECT_ANY_THROW(ContextLimits::read(directory)) << c.json;
            continue;
        }
        const auto limits = ContextLimits::read(directory);
        ASSERT_TRUE(limits) << c.json;
        EXPECT_EQ(limits->compactionMode, *c.mode) << c.json;
    }
    QTemporaryDir empty;
    EXPECT_EQ(ContextLimits::read(fs::path(empty.path().toStdString())), std::nullopt);
}

TEST(ContextLimits, WritesEveryKeyPrettyAndSortedButNeverTheOlderSwitch)
{
    QTemporaryDir dir;
    const fs::path directory(dir.path().toStdString());
    ContextLimits limits;
    limits.compactionMode = CompactionMode::atLimit;
    limits.compactTokenLimitByModel = {{"sonnet", 100}, {"opus", 200}};
    limits.write(directory);
    std::ifstream in(directory / contextLimitsFileName);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\n"
                    "  \"compactTokenLimit\": 500000,\n"
                    "  \"compactTokenLimitByModel\": {\n"
                    "    \"opus\": 200,\n"
                    "    \"sonnet\": 100\n"
                    "  },\n"
                    "  \"compactionMode\": \"at_limit\",\n"
                    "  \"idleFloorTokens\": 150000,\n"
                    "  \"preserveRecentTurns\": 10\n"
                    "}\n");
}

TEST(ContextLimits, SoftLimitFollowsTheModelFamilyAndSwitchesOff)
{
    struct Case {
        const char *json;
        const char *model;
        std::optional<std::int64_t> limit;
    };
    const char *opusAt = R"({"compactTokenLimitByModel": {"opus": 300000, "Opus": 1, "gpt-5": 90000, "claude-": 7}})";
    const Case cases[] = {
        {opusAt, "Claude-Opus-4-1[1m]", 300'000},
        {opusAt, " \tclaude-opus-4-1 \t", 300'000},
        {opusAt, "claude-opus-4-1", 300'000},
        {opusAt, "claude--opus", 300'000},
        {opusAt, "claude-sonnet-4-5", 500'000},
        {opusAt, "GPT-5", 90'000},
        {opusAt, "claude-", 7},
        // Line breaks are not trimmed, so the key keeps them and matches nothing.
        {opusAt, "gpt-5\n", 500'000},
        {"{}", "claude-opus-4-1", 500'000},
        {R"({"compactAtTokenLimit": false})", "claude-opus-4-1", std::nullopt},
        {R"({"compactionMode": "off", "compactTokenLimitByModel": {"opus": 300000}})", "claude-opus-4-1", std::nullopt},
        {R"({"compactTokenLimit": 0})", "claude-sonnet-4-5", std::nullopt},
        {R"({"compactTokenLimit": 0, "compactTokenLimitByModel": {"opus": 300000}})", "claude-opus-4-1", 300'000},
        // A family's own limit of 0 does not fall back to the general one.
        {R"({"compactTokenLimitByModel": {"opus": 0}})", "claude-opus-4-1", std::nullopt},
        {R"({"compactionMode": "at_limit", "compactTokenLimit": 1})", "x", 1},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ContextLimits::decode(JSONValue::decode(test.json)).softLimit(test.model), test.limit)
            << test.json << " " << test.model;
}

} // namespace
} // namespace quorl
