#include "record/queries/surface_load.h"

#include "record_testing.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Surface surfaceWithSlots(std::int64_t slots)
{
    return Surface("Phone", SurfaceKind::phone, "device", slots, std::nullopt, std::nullopt, false, std::nullopt,
                   std::nullopt);
}

Show shownAt(const Surface &surface, std::string_view when, std::string what)
{
    return Show(QUuid::createUuid(), std::nullopt, surface.id, QUuid::createUuid(), "abc", std::move(what),
                std::nullopt, at(when));
}

std::vector<std::string> checks(const std::vector<Show> &shows)
{
    std::vector<std::string> names;
    for (const Show &show : shows)
        names.push_back(show.whatToCheck);
    return names;
}

TEST(SurfaceLoad, AnEmptyListLeavesEverySlotFree)
{
    const SurfaceLoad load(surfaceWithSlots(3), {});
    EXPECT_TRUE(load.showing.empty());
    EXPECT_TRUE(load.queued.empty());
    EXPECT_EQ(load.slotsInUse(), 0);
    EXPECT_EQ(load.slotsFree(), 3);
}

TEST(SurfaceLoad, FillsTheSlotsEarliestShownFirst)
{
    const Surface surface = surfaceWithSlots(2);
    const SurfaceLoad load(surface, {
                                        shownAt(surface, "2026-03-04T10:04:00.000Z", "e"),
                                        shownAt(surface, "2026-03-04T10:01:00.000Z", "b"),
                                        shownAt(surface, "2026-03-04T10:03:00.000Z", "d"),
                                        shownAt(surface, "2026-03-04T10:00:00.000Z", "a"),
                                        shownAt(surface, "2026-03-04T10:02:00.000Z", "c"),
                                    });
    EXPECT_EQ(checks(load.showing), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(checks(load.queued), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(load.slotsInUse(), 2);
    EXPECT_EQ(load.slotsFree(), 0);
}

TEST(SurfaceLoad, IgnoresOtherSurfacesJudgedAndDeletedShows)
{
    const Surface surface = surfaceWithSlots(2);
    Show judged = shownAt(surface, "2026-03-04T09:00:00.000Z", "judged");
    judged.verdict = ShowVerdict::approved;
    judged.verdictAt = at("2026-03-04T09:01:00.000Z");
    Show deleted = shownAt(surface, "2026-03-04T09:00:00.000Z", "deleted");
    deleted.deletedAt = at("2026-03-04T09:02:00.000Z");
    const SurfaceLoad load(surface, {judged, shownAt(surfaceWithSlots(1), "2026-03-04T09:00:00.000Z", "elsewhere"),
                                     deleted, shownAt(surface, "2026-03-04T10:00:00.000Z", "waiting")});
    EXPECT_EQ(checks(load.showing), (std::vector<std::string>{"waiting"}));
    EXPECT_TRUE(load.queued.empty());
    EXPECT_EQ(load.slotsFree(), 1);
}

TEST(SurfaceLoad, ShowsOfOneInstantKeepTheirOrderAcrossTheSlots)
{
    const Surface surface = surfaceWithSlots(1);
    const SurfaceLoad load(surface, {shownAt(surface, "2026-03-04T10:00:00.000Z", "first"),
                                     shownAt(surface, "2026-03-04T10:00:00.000Z", "second"),
                                     shownAt(surface, "2026-03-04T10:00:00.000Z", "third")});
    EXPECT_EQ(checks(load.showing), (std::vector<std::string>{"first"}));
    EXPECT_EQ(checks(load.queued), (std::vector<std::string>{"second", "third"}));
}

} // namespace
} // namespace quorl
