#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

TEST(Release, FlagsFollowHowFarItHasCome)
{
    struct Case {
        const char *name;
        Release release;
        bool started;
        bool underWay;
        bool released;
        std::optional<std::string> branch;
    };
    Release startedOnly = sample::bareRelease();
    startedOnly.startedAt = at("2026-04-01T09:00:00.000Z");
    Release branched = startedOnly;
    branched.version = "1.4.0";
    const Case cases[] = {
        {"new", sample::bareRelease(), false, false, false, std::nullopt},
        {"started", startedOnly, true, false, false, std::nullopt},
        {"branched", branched, true, true, false, "release/1.4.0"},
        {"released", sample::fullRelease(), true, false, true, "release/v1.4.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.release.isStarted(), c.started);
        EXPECT_EQ(c.release.isUnderWay(), c.underWay);
        EXPECT_EQ(c.release.isReleased(), c.released);
        EXPECT_EQ(c.release.branch(), c.branch);
    }
}

TEST(Item, IsAStoryOnlyWhenResolvedAsOne)
{
    Item item = sample::bareItem();
    EXPECT_FALSE(item.isStory());
    for (const auto &[resolution, story] :
         {std::pair{Resolution::story, true}, {Resolution::planned, false}, {Resolution::wontDo, false}}) {
        item.resolution = resolution;
        EXPECT_EQ(item.isStory(), story) << rawValue(resolution);
    }
}

TEST(Environment, IsLiveUntilRemovedOrDeleted)
{
    Environment environment = sample::bareEnvironment();
    for (const EnvironmentStatus status : allCases<EnvironmentStatus>()) {
        environment.status = status;
        environment.deletedAt.reset();
        EXPECT_EQ(environment.isLive(), status != EnvironmentStatus::removed) << rawValue(status);
        environment.deletedAt = at("2026-02-04T10:00:00.000Z");
        EXPECT_FALSE(environment.isLive()) << rawValue(status);
    }
}

} // namespace
} // namespace quorl
