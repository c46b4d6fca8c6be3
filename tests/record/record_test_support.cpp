#include "record_test_support.h"

#include "record/database/migration_runner.h"
#include "record/database/project_identity.h"
#include "record/database/schema.h"
#include "support/wait_until.h"


namespace quorl::testing {

std::filesystem::path pathIn(const QTemporaryDir &directory, const std::string &name)
{
    return std::filesystem::path(directory.path().toStdString()) / name;
}

void migrateToCurrent(SQLiteDatabase &database)
{
    runMigrations(database, Schema::migrations(), Schema::rebuildsReferencedTables);
}

std::shared_ptr<ProjectStore> StoreFixture::openStore()
{
    std::filesystem::create_directories(projectRoot);
    placeCurrentRecord(ProjectStore::databaseURL(stateDirectory, ProjectIdentity::ensure(projectRoot)));
    return ProjectStore::open(projectRoot, stateDirectory, hub, clock);
}

std::int64_t countRows(SQLiteDatabase &database, const std::string &table)
{
    return database.queryInt("SELECT count(*) FROM " + table).value_or(-1);
}

StoreFixture::~StoreFixture()
{
    if (!waitUntil([this] { return store.use_count() <= 1; }, std::chrono::seconds(10)))
        ADD_FAILURE() << "work on the record was still running ten seconds after the test ended";
    store.reset();
}

} // namespace quorl::testing
