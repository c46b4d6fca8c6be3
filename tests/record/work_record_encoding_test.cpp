#include "record_test_support.h"
#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl {
namespace {

using namespace testing;

// A record as the store hands it back: stamped, and here also deleted, so
// every common column carries a value through the row.
template<typename T>
T stamped(T record)
{
    record.createdAt = at("2026-02-01T08:00:00.001Z");
    record.updatedAt = at("2026-02-02T08:00:00.002Z");
    record.deletedAt = at("2026-02-03T08:00:00.003Z");
    return record;
}

struct RoundTrip {
    const char *name;
    std::function<void(SQLiteDatabase &record)> check;
};

// The columns of the table in a current record, but the four common ones
// the writer adds, by name.
std::vector<std::string> tableColumns(SQLiteDatabase &record, std::string_view table)
{
    std::vector<std::string> names;
    for (const Row &row : record.query("SELECT name FROM pragma_table_info(?) WHERE name NOT IN "
                                       "('id', 'created_at', 'updated_at', 'deleted_at') ORDER BY name",
                                       {SQLValue(std::string(table))}, "columns"))
        names.push_back(*row.cells().front().text());
    return names;
}

template<typename T>
RoundTrip roundTrip(const char *name, T record)
{
    return {name, [record = stamped(std::move(record))](SQLiteDatabase &current) {
                EXPECT_EQ(T::schema.decode(storedRow(record)), record);
                std::vector<std::string> encoded = encodedColumns(record);
                std::sort(encoded.begin(), encoded.end());
                EXPECT_EQ(encoded, tableColumns(current, T::schema.table));
            }};
}

// Full and bare forms encode the same columns: an unset field is a NULL
// column, never a missing one.
template<typename T>
RoundTrip sameColumns(const char *name, const T &full, const T &bare)
{
    return {name, [=](SQLiteDatabase &) { EXPECT_EQ(encodedColumns(full), encodedColumns(bare)); }};
}

std::vector<RoundTrip> roundTrips()
{
    return {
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
        sameColumns("item columns", sample::fullItem(), sample::bareItem()),
        sameColumns("prototype columns", sample::fullPrototype(), sample::barePrototype()),
        sameColumns("stage completion columns", sample::fullStageCompletion(), sample::bareStageCompletion()),
        sameColumns("environment columns", sample::fullEnvironment(), sample::bareEnvironment()),
        sameColumns("release columns", sample::fullRelease(), sample::bareRelease()),
        sameColumns("item finding columns", sample::fullItemFinding(), sample::bareItemFinding()),
        sameColumns("epic columns", sample::fullEpic(), sample::bareEpic()),
        sameColumns("subtask columns", sample::fullSubtask(), sample::bareSubtask()),
        sameColumns("deployment columns", sample::fullDeployment(), sample::bareDeployment()),
        sameColumns("service columns", sample::fullService(), sample::bareService()),
    };
}

TEST(WorkRecordEncoding, DecodingTheEncodedRowGivesTheRecordBack)
{
    QTemporaryDir directory;
    const std::filesystem::path url = pathIn(directory);
    placeCurrentRecord(url);
    SQLiteDatabase current(url);
    for (const RoundTrip &trip : roundTrips()) {
        SCOPED_TRACE(trip.name);
        trip.check(current);
    }
}

TEST(WorkRecordEncoding, StoresFlagsAsZeroOrOneAndIdsInLowerCase)
{
    const Columns columns = Subtask::schema.encode(sample::fullSubtask());
    EXPECT_EQ(columns[0], std::make_pair(std::string("story_id"), SQLValue("0a11c0de-0000-4000-8000-000000000001")));
    EXPECT_EQ(columns[6], std::make_pair(std::string("prototype"), SQLValue(1)));
    const Columns service = Service::schema.encode(sample::bareService());
    EXPECT_EQ(service[10].second, SQLValue("1970-01-01T00:00:00.000Z"));
    EXPECT_TRUE(service[11].second.isNull());
}

} // namespace
} // namespace quorl
