#include "conversations/context_limits.h"
#include "core/decoding_error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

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

TEST(ContextLimits, RoundTripsThroughTheFileAndFallsBackSilently)
{
    QTemporaryDir dir;
    const fs::path directory(dir.path().toStdString());
    EXPECT_EQ(ContextLimits::readOrDefaults(directory), ContextLimits{});
    ContextLimits limits;
    limits.compactionMode = CompactionMode::atLimit;
    limits.compactTokenLimitByModel["sonnet"] = 100;
    limits.write(directory);
    EXPECT_EQ(ContextLimits::readOrDefaults(directory), limits);
    std::ofstream(directory / contextLimitsFileName) << "{ not json";
    EXPECT_EQ(ContextLimits::readOrDefaults(directory), ContextLimits{});
}

} // namespace
} // namespace quorl
