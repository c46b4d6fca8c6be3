#include "record/built_records.h"

#include "record/database/migration_runner.h"
#include "record/database/schema.h"
#include "record/database/sqlite_database.h"
#include "record/project_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace quorl::testing {

namespace {

std::vector<std::string> firstSteps(int version)
{
    const auto &steps = Schema::migrations();
    return std::vector<std::string>(steps.begin(), steps.begin() + version);
}

// The ladder is slow under the sanitizers and many test processes start
// from a record, so each record they start from is built once and kept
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
    const std::filesystem::path built = std::filesystem::path(building.path().toStdString()) / "record.sqlite";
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

void placeCurrentRecord(const std::filesystem::path &url)
{
    if (!std::filesystem::exists(url))
        recordAtVersion(url, ProjectStore::schemaVersion);
}

} // namespace quorl::testing
