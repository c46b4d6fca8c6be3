#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "core/processes/background_work.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another program's connection that holds the record for itself, as a
// sqlite3 shell left in an exclusive transaction does: until it lets go, no
// other connection may read a page of the file.
class ForeignHold {
public:
    explicit ForeignHold(const fs::path &record)
    {
        EXPECT_EQ(sqlite3_open(record.c_str(), &m_handle), SQLITE_OK);
        for (const char *statement : {"PRAGMA locking_mode=EXCLUSIVE;", "BEGIN EXCLUSIVE;",
                 "CREATE TABLE IF NOT EXISTS held (x);", "INSERT INTO held VALUES (1);"})
            EXPECT_EQ(sqlite3_exec(m_handle, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    }
    ~ForeignHold() { letGo(); }
    ForeignHold(const ForeignHold &) = delete;
    ForeignHold &operator=(const ForeignHold &) = delete;

    void letGo()
    {
        if (!m_handle)
            return;
        sqlite3_exec(m_handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(m_handle);
        m_handle = nullptr;
    }

private:
    sqlite3 *m_handle = nullptr;
};

class AppModelRecordOpening : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path recordOf(const fs::path &project) const
    {
        return ProjectStore::databaseURL(state, ProjectIdentity::ensure(project));
    }

    // Lets the open of a record let go end, and what it resumes run.
    static void finishOpens()
    {
        ASSERT_TRUE(waitForBackgroundThreads(20s));
        testing::runPostedEvents();
    }
};

// The hold is let go from a turn of the main thread's event loop: only a
// window that kept turning while the record was opened lets it go, and then
// the open that waited for it ends with the record.
TEST_F(AppModelRecordOpening, TheWindowKeepsTurningWhileAHeldRecordOpensAndTheProjectGetsItOnceLetGo)
{
    const fs::path project = makeProject("held");
    ForeignHold hold(recordOf(project));
    auto root = makeRoot();
    int turns = 0;
    QTimer::singleShot(0, [&] {
        ++turns;
        hold.letGo();
    });
    AppModel *session = root->openSession(project);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(turns, 0) << "the opening waited on the main thread for a turn that let the record go";
    EXPECT_EQ(session->recordIssue(), std::nullopt);
    ASSERT_TRUE(testing::waitUntil([&] { return session->record() || session->recordIssue(); }));
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(session->recordIssue(), std::nullopt);
    ASSERT_NE(session->record(), nullptr);
    EXPECT_EQ(session->record()->url(), recordOf(project));
}

// A hold that outlasts the wait SQLite gives it ends the opening with the
// sentence of an unopened record, while the window turned all along.
TEST_F(AppModelRecordOpening, ARecordHeldThroughoutEndsInItsSentenceWhileTheWindowTurns)
{
    const fs::path project = makeProject("kept");
    ForeignHold hold(recordOf(project));
    auto root = makeRoot();
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(0);
    AppModel *session = root->openSession(project);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return session->record() || session->recordIssue(); }));
    EXPECT_GT(turns, 1);
    EXPECT_EQ(session->record(), nullptr);
    EXPECT_EQ(session->recordIssue(),
        "The project's record could not be opened: " + recordOf(project).string()
            + ": The project record could not be read because another program is using it (database is "
              "locked). Try again in a moment.");
}

// An open overtaken by the open of another project, by the session's close
// or by the program's end, ends after it and must leave the record as the
// later step left it: a record set after the end started an engine and a
// queue whose work outlived the program.
TEST_F(AppModelRecordOpening, AnOpenThatEndsAfterALaterOpenTheCloseOrTheEndSetsNothing)
{
    const fs::path first = makeProject("first");
    const fs::path second = makeProject("second");
    ForeignHold hold(recordOf(first));
    auto root = makeRoot();
    AppModel *session = root->openSession(first);
    ASSERT_NE(session, nullptr);
    session->setProject(second);
    testing::runTask(session->recordSettled());
    ASSERT_NE(session->record(), nullptr);
    hold.letGo();
    finishOpens();
    ASSERT_NE(session->record(), nullptr);
    EXPECT_EQ(session->record()->url(), recordOf(second));
    EXPECT_EQ(session->recordIssue(), std::nullopt);

    ForeignHold again(recordOf(first));
    session->setProject(first);
    // A window may still hold the session it showed while it closes.
    std::shared_ptr<AppModel> shown;
    for (const auto &candidate : root->shared().sessions())
        if (candidate.get() == session)
            shown = candidate;
    ASSERT_NE(shown, nullptr);
    root->closeSession(*session);
    again.letGo();
    finishOpens();
    EXPECT_EQ(shown->record(), nullptr);
    EXPECT_EQ(shown->recordIssue(), std::nullopt);

    ForeignHold last(recordOf(first));
    AppModel *ending = root->openSession(first);
    ASSERT_NE(ending, nullptr);
    root->shutdown();
    last.letGo();
    finishOpens();
    EXPECT_EQ(ending->record(), nullptr);
    EXPECT_EQ(ending->engine(), nullptr);
    EXPECT_EQ(ending->queue(), nullptr);
}

} // namespace
} // namespace quorl
