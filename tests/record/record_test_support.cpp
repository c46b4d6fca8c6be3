#include "record_test_support.h"

#include "record/database/migration_runner.h"
#include "record/database/project_identity.h"
#include "record/database/schema.h"
#include "support/wait_until.h"

#include <QCoreApplication>

namespace quorl::testing {

std::filesystem::path pathIn(const QTemporaryDir &directory, const std::string &name)
{
    return std::filesystem::path(directory.path().toStdString()) / name;
}

namespace {

std::vector<std::string> firstSteps(int version)
{
    const auto &steps = Schema::migrations();
    return std::vector<std::string>(steps.begin(), steps.begin() + version);
}

// The ladder is slow under the sanitizers and every test runs in a process
// of its own, so each record a test starts from is built once and kept
// beside the test binary, named after the steps that built it.
std::filesystem::path builtRecord(int version)
{
    std::string ladder;
    for (const std::string &step : firstSteps(version))
        ladder += step;
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    const std::filesystem::path path = folder
        / ("record-v" + std::to_string(version) + "-" + std::to_string(std::hash<std::string>()(ladder)) + ".sqlite");
    if (std::filesystem::exists(path))
        return path;
    QTemporaryDir building(QString::fromStdString((folder / "record-XXXXXX").string()));
    const std::filesystem::path built = pathIn(building);
    {
        SQLiteDatabase database(built);
        runMigrations(database, firstSteps(version), Schema::rebuildsReferencedTables);
    }
    std::filesystem::rename(built, path);
    return path;
}

} // namespace

std::unique_ptr<SQLiteDatabase> recordAtVersion(const std::filesystem::path &url, int version)
{
    std::filesystem::create_directories(url.parent_path());
    std::filesystem::copy_file(builtRecord(version), url);
    return std::make_unique<SQLiteDatabase>(url);
}

void migrateToCurrent(SQLiteDatabase &database)
{
    runMigrations(database, Schema::migrations(), Schema::rebuildsReferencedTables);
}

void placeCurrentRecord(const std::filesystem::path &url)
{
    if (!std::filesystem::exists(url))
        recordAtVersion(url, ProjectStore::schemaVersion);
}

std::shared_ptr<ProjectStore> StoreFixture::openStore()
{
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
