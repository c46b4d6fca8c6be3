#include "work_record_store_fixture.h"
#include "record/database/project_row.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;
using namespace testing;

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

} // namespace
} // namespace quorl
