#include "record/database/migration_runner.h"

#include "core/quorl_error.h"
#include "record/database/sqlite_database.h"
#include "record/row.h"

#include <algorithm>

namespace quorl {
namespace {

// A negative version is never written; such a record is read as new, which
// refuseForeignDatabase refuses when it holds tables already.
int recordVersion(SQLiteDatabase &database)
{
    return int(std::max<std::int64_t>(0, database.queryInt("PRAGMA user_version").value_or(0)));
}

void checkNoDanglingReferences(SQLiteDatabase &database, int version)
{
    const std::int64_t dangling = database.queryInt("SELECT count(*) FROM pragma_foreign_key_check").value_or(0);
    if (dangling == 0)
        return;
    throw QuorlError("Migrating the record to schema " + std::to_string(version) + " left " + std::to_string(dangling)
                     + (dangling == 1 ? " row" : " rows") + " pointing at nothing.");
}

void enforceForeignKeys(SQLiteDatabase &database)
{
    database.execute("PRAGMA foreign_keys=ON;");
    const std::vector<Row> answer = database.query("PRAGMA foreign_keys", {}, "query");
    const bool on = answer.size() == 1 && answer.front().cells().size() == 1
        && answer.front().cells().front() == SQLValue(1);
    if (!on)
        throw QuorlError("The record could not enforce foreign keys.");
}

void runStep(SQLiteDatabase &database, const std::string &script, int version, bool foreignKeysOff)
{
    database.transaction([&] {
        // Another open of the record may have climbed this step while this
        // one waited for the write lock; the version read under the lock is
        // the one that counts, and a step run twice would fail or map its
        // data twice.
        if (recordVersion(database) >= version)
            return;
        database.execute(script);
        if (foreignKeysOff)
            checkNoDanglingReferences(database, version);
        database.execute("PRAGMA user_version=" + std::to_string(version) + ";");
    });
}

// Whatever happens to a step run without enforcement, switching it back on
// is tried once more, its outcome ignored, so a failed step never leaves
// enforcement off.
class ForeignKeysBackOn {
public:
    explicit ForeignKeysBackOn(SQLiteDatabase &database) : m_database(database) {}
    ~ForeignKeysBackOn()
    {
        try {
            m_database.execute("PRAGMA foreign_keys=ON;");
        } catch (...) {
        }
    }
    ForeignKeysBackOn(const ForeignKeysBackOn &) = delete;
    ForeignKeysBackOn &operator=(const ForeignKeysBackOn &) = delete;

private:
    SQLiteDatabase &m_database;
};

// SQLite honours the switch only outside a transaction, so it wraps the
// step's transaction.
void runStepWithoutForeignKeys(SQLiteDatabase &database, const std::string &script, int version)
{
    const ForeignKeysBackOn backOn(database);
    database.execute("PRAGMA foreign_keys=OFF;");
    runStep(database, script, version, true);
    enforceForeignKeys(database);
}

} // namespace

void refuseNewerRecord(SQLiteDatabase &database, std::size_t stepCount)
{
    const int current = recordVersion(database);
    if (current > int(stepCount))
        throw QuorlError("This project's record was written by a newer Quorl (schema " + std::to_string(current)
                         + "; this build knows " + std::to_string(stepCount) + ").");
}

void refuseForeignDatabase(SQLiteDatabase &database)
{
    if (recordVersion(database) != 0)
        return;
    std::string tables;
    for (const Row &row : database.query("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                         {}, "sqlite_master"))
        tables += (tables.empty() ? "" : ", ") + row.text("name");
    if (!tables.empty())
        throw QuorlError("This file is no Quorl record: it holds tables Quorl did not make (" + tables
                         + "), so it was left as it is.");
}

void runMigrations(SQLiteDatabase &database, const std::vector<std::string> &steps, const std::set<int> &foreignKeysOff)
{
    const int count = int(steps.size());
    refuseNewerRecord(database, steps.size());
    const int current = recordVersion(database);
    for (int version = current + 1; version <= count; ++version) {
        const std::string &script = steps[std::size_t(version - 1)];
        if (foreignKeysOff.contains(version))
            runStepWithoutForeignKeys(database, script, version);
        else
            runStep(database, script, version, false);
    }
}

} // namespace quorl
