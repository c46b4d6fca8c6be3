#include "record_test_support.h"

#include "record/migration_runner.h"
#include "record/project_identity.h"
#include "record/schema.h"

#include <QCoreApplication>

namespace quorl::testing {

std::filesystem::path pathIn(const QTemporaryDir &directory, const std::string &name)
{
    return std::filesystem::path(directory.path().toStdString()) / name;
}

std::unique_ptr<SQLiteDatabase> recordAtVersion(const std::filesystem::path &url, int version)
{
    auto database = std::make_unique<SQLiteDatabase>(url);
    const auto &steps = Schema::migrations();
    runMigrations(*database, std::vector<std::string>(steps.begin(), steps.begin() + version),
                  Schema::rebuildsReferencedTables);
    return database;
}

void migrateToCurrent(SQLiteDatabase &database)
{
    runMigrations(database, Schema::migrations(), Schema::rebuildsReferencedTables);
}

// The ladder is slow under the sanitizers and every test runs in a process
// of its own, so one laddered record is kept beside the test binary, named
// after the ladder's text so that a changed ladder builds a new one.
void placeCurrentRecord(const std::filesystem::path &url)
{
    static const std::filesystem::path current = [] {
        std::string ladder;
        for (const std::string &step : Schema::migrations())
            ladder += step;
        const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
        const std::filesystem::path path = folder / ("current-record-" + std::to_string(std::hash<std::string>()(ladder)) + ".sqlite");
        if (std::filesystem::exists(path))
            return path;
        QTemporaryDir building(QString::fromStdString((folder / "record-XXXXXX").string()));
        const std::filesystem::path built = pathIn(building);
        {
            SQLiteDatabase database(built);
            migrateToCurrent(database);
        }
        std::filesystem::rename(built, path);
        return path;
    }();
    std::filesystem::create_directories(url.parent_path());
    std::filesystem::copy_file(current, url);
}

std::shared_ptr<ProjectStore> StoreFixture::openStore()
{
    const std::filesystem::path url = ProjectStore::databaseURL(stateDirectory, ProjectIdentity::ensure(projectRoot));
    if (!std::filesystem::exists(url))
        placeCurrentRecord(url);
    return ProjectStore::open(projectRoot, stateDirectory, hub, clock);
}

std::string failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

std::int64_t countRows(SQLiteDatabase &database, const std::string &table)
{
    return database.queryInt("SELECT count(*) FROM " + table).value_or(-1);
}

} // namespace quorl::testing
