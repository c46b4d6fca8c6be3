#pragma once

#include "core/notification_hub.h"
#include "record/built_records.h"
#include "record/project_store.h"
#include "record/database/sqlite_database.h"
#include "support/failure_of.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quorl::testing {

std::filesystem::path pathIn(const QTemporaryDir &directory, const std::string &name = "record.sqlite");

// Runs the ladder's remaining steps.
void migrateToCurrent(SQLiteDatabase &database);


// A project folder and a state folder in a temporary directory, with the
// store opened on a current record. Work a test left running on the store
// (a view's read nobody awaits) is let finish before the store, its hub and
// its folder go: a worker still reading once the process tears down its
// statics is a crash of its own.
class StoreFixture : public ::testing::Test {
protected:
    ~StoreFixture() override;

    QTemporaryDir directory;
    std::filesystem::path projectRoot = pathIn(directory, "project");
    std::filesystem::path stateDirectory = pathIn(directory, "state");
    NotificationHub hub;
    ManualClock clock;
    std::shared_ptr<ProjectStore> store = openStore();

    std::shared_ptr<ProjectStore> openStore();
};

std::int64_t countRows(SQLiteDatabase &database, const std::string &table);

} // namespace quorl::testing
