#include "work_record_store_fixture.h"
#include "record/project_row.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using namespace testing;

struct StoreCase {
    const char *name;
    std::function<void()> check;
};

TEST_F(WorkRecordStore, InsertedRecordsReadBackAsWritten)
{
    clock.advance(1500ms);
    const Date now = store->now();
    const auto roundTrip = [&]<typename T>(const char *name, T record) -> StoreCase {
        return {name, [this, now, record]() mutable {
                    // The record's own stamps are never written.
                    record.createdAt = at("2001-01-01T00:00:00.000Z");
                    record.updatedAt = at("2001-01-02T00:00:00.000Z");
                    record.deletedAt = at("2001-01-03T00:00:00.000Z");
                    const T expected = writtenNow(record, now);
                    EXPECT_EQ(runTask(store->insert(record)), expected);
                    EXPECT_EQ(runTask(store->fetch<T>(record.id)), expected);
                }};
    };
    const StoreCase cases[] = {
        roundTrip("full item", sample::fullItem()),
        roundTrip("bare item", sample::bareItem()),
        roundTrip("full item finding", sample::fullItemFinding()),
        roundTrip("bare item finding", sample::bareItemFinding()),
        roundTrip("outcome story", sample::outcomeStory()),
        roundTrip("full epic", sample::fullEpic()),
        roundTrip("bare epic", sample::bareEpic()),
        roundTrip("phase", sample::phase()),
        roundTrip("full subtask", sample::fullSubtask()),
        roundTrip("bare subtask", sample::bareSubtask()),
        roundTrip("full prototype", sample::fullPrototype()),
        roundTrip("bare prototype", sample::barePrototype()),
        roundTrip("full stage completion", sample::fullStageCompletion()),
        roundTrip("bare stage completion", sample::bareStageCompletion()),
        roundTrip("full environment", sample::fullEnvironment()),
        roundTrip("bare environment", sample::bareEnvironment()),
        roundTrip("full release", sample::fullRelease()),
        roundTrip("bare release", sample::bareRelease()),
        roundTrip("full deployment", sample::fullDeployment()),
        roundTrip("bare deployment", sample::bareDeployment()),
        roundTrip("release epic", sample::releaseEpic()),
        roundTrip("release deployment", sample::releaseDeployment()),
        roundTrip("full service", sample::fullService()),
        roundTrip("bare service", sample::bareService()),
        roundTrip("project row", ProjectRow(store->projectID())),
    };
    for (const StoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST_F(WorkRecordStore, UpdatesWriteEveryColumnUnsetOnesIncluded)
{
    const auto update = [&]<typename T>(const char *name, T from, T to) -> StoreCase {
        return {name, [this, from, to]() mutable {
                    const Date created = runTask(store->insert(from)).createdAt;
                    clock.advance(1s);
                    to.id = from.id;
                    const T expected = writtenNow(to, created);
                    EXPECT_EQ(runTask(store->update(to)), expected);
                    EXPECT_EQ(runTask(store->fetch<T>(from.id)), expected);
                }};
    };
    Item storyAgain = sample::fullItem();
    storyAgain.planItemID.reset();
    Environment openedAgain = sample::bareEnvironment();
    openedAgain.index = 7;
    openedAgain.mode = EnvironmentMode::scratch;
    Deployment renamed = sample::bareDeployment();
    renamed.name = "Play Store";
    const StoreCase cases[] = {
        update("item emptied", sample::fullItem(), sample::bareItem()),
        update("item filled", sample::bareItem(), storyAgain),
        update("epic emptied", sample::fullEpic(), sample::bareEpic()),
        update("subtask emptied", sample::fullSubtask(), sample::bareSubtask()),
        update("prototype emptied", sample::fullPrototype(), sample::barePrototype()),
        update("stage completion emptied", sample::fullStageCompletion(), sample::bareStageCompletion()),
        update("environment emptied", sample::fullEnvironment(), openedAgain),
        update("release emptied", sample::fullRelease(), sample::bareRelease()),
        update("deployment emptied", sample::fullDeployment(), renamed),
        update("service emptied", sample::fullService(), sample::bareService()),
        update("finding emptied", sample::fullItemFinding(), sample::bareItemFinding()),
    };
    for (const StoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
} // namespace quorl
