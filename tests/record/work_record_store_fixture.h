#pragma once

#include "record/project_store.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"
#include "record_test_support.h"
#include "record_testing.h"
#include "support/failure_of.h"
#include "support/run_task.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorl::testing {

// One case of a table whose cases differ in their record type.
struct StoreCase {
    const char *name;
    std::function<void()> check;
};

// A current record holding the rows that the samples refer to.
class WorkRecordStore : public StoreFixture {
protected:
    template<typename F>
    auto onStore(F body)
    {
        return runTask(store->perform(std::move(body)));
    }

    void SetUp() override;

    // The record as the store hands it back right after writing it now.
    template<typename T>
    T writtenNow(T record, Date created)
    {
        record.createdAt = created;
        record.updatedAt = store->now();
        record.deletedAt.reset();
        return record;
    }

    // What writing `record` itself says, with its validation passed by.
    template<typename T>
    std::string tableRefusal(const T &record)
    {
        const Row row = storedRow(record);
        std::string columns;
        std::string placeholders;
        std::vector<SQLValue> values;
        for (const auto &[column, value] : row.values()) {
            columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
            placeholders += placeholders.empty() ? "?" : ", ?";
            values.push_back(column == "created_at" || column == "updated_at" ? sqlDate(store->now()) : value);
        }
        const std::string sql = "INSERT INTO " + std::string(T::schema.table) + " (" + columns + ") VALUES ("
            + placeholders + ")";
        return onStore([&](StoreSession &session) {
            return failureOf([&] { session.transaction([&] { session.database().run(sql, values); }); });
        });
    }
};

} // namespace quorl::testing
