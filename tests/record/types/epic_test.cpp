#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

Epic startedEpic(const std::optional<Date> &signedOffAt)
{
    return Epic(std::nullopt, "Tonight", "", "", std::nullopt, signedOffAt, at("2026-03-01T22:00:00.000Z"),
                std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, false);
}

TEST(Epic, BuiltWithABuildStartIsSignedOffThen)
{
    EXPECT_EQ(startedEpic(std::nullopt).signedOffAt, at("2026-03-01T22:00:00.000Z"));
    EXPECT_EQ(startedEpic(at("2026-03-01T21:00:00.000Z")).signedOffAt, at("2026-03-01T21:00:00.000Z"));
    EXPECT_EQ(refusal(startedEpic(std::nullopt)), "");
    EXPECT_FALSE(sample::bareEpic().signedOffAt.has_value());
}

TEST(Epic, ReadsBackTheStoredSignOffNotTheBuildStart)
{
    const Row row = withValue(storedRow(startedEpic(std::nullopt)), "signed_off_at", SQLValue());
    const Epic epic = Epic::schema.decode(row);
    EXPECT_EQ(epic.buildStartedAt, at("2026-03-01T22:00:00.000Z"));
    EXPECT_FALSE(epic.signedOffAt.has_value());
}

} // namespace
} // namespace quorl
