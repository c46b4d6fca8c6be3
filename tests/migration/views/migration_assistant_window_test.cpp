#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/files/project_file.h"
#include "core/text/sha256_digest.h"
#include "migration/quorl2_import_ledger.h"
#include "migration/views/migration_assistant_window.h"
#include "record/project_store.h"
#include "record/types/item.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;
using testing::writeTestFile;

class MigrationAssistantWindowTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
        ASSERT_TRUE(session);
        testing::runTask(session->recordSettled());
        ASSERT_TRUE(session->record());
    }

    static bool settled(const MigrationAssistantWindow &window) { return window.checked() && !window.running(); }
    // The window hears of a change of its model on the next turn of the
    // event loop, and reads again.
    static bool reread(const MigrationAssistantWindow &window)
    {
        QCoreApplication::processEvents();
        return waitUntil([&] { return settled(window); });
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
};

TEST_F(MigrationAssistantWindowTest, ShowsTheSurveyMigratesItAndShowsTheReport)
{
    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window); }));
    EXPECT_FALSE(window.survey());
    EXPECT_TRUE(window.view().projectLine().startsWith(QStringLiteral("shop · ")));

    writeTestFile(project / "stories" / "basket.md", "# Basket\n");
    writeTestFile(project / "stories" / "epics" / "checkout.md", "# Checkout\n");
    window.checkAgain();
    ASSERT_TRUE(waitUntil([&] { return settled(window) && window.survey(); }));
    ASSERT_NE(window.view().migrateButton(), nullptr);
    EXPECT_EQ(window.view().migrateButton()->text(), QStringLiteral("Migrate 2"));
    EXPECT_TRUE(window.view().migrateButton()->isEnabled());

    window.view().migrateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window.report().has_value(); }));
    EXPECT_EQ(window.report()->imported, (std::vector<std::string>{"Checkout", "Basket"}));
    EXPECT_FALSE(window.survey()) << "a shown report drops the survey it was run from";
    EXPECT_EQ(window.view().migrateButton(), nullptr);
    ASSERT_NE(window.view().checkAgainButton(), nullptr);
    window.view().checkAgainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return settled(window); }));
    EXPECT_FALSE(window.report());
    EXPECT_FALSE(window.survey()) << "nothing is left to migrate";
}

TEST_F(MigrationAssistantWindowTest, AHeldSurveyIsNeverMigratedIntoAnotherRecordOrProject)
{
    writeTestFile(project / "stories" / "basket.md", "# Basket\n");
    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window) && window.survey(); }));

    // Without a record the button stays, disabled.
    const std::shared_ptr<ProjectStore> record = session->record();
    session->setRecord(nullptr);
    ASSERT_TRUE(reread(window));
    ASSERT_TRUE(window.survey());
    ASSERT_NE(window.view().migrateButton(), nullptr);
    EXPECT_FALSE(window.view().migrateButton()->isEnabled());
    auto refused = window.start();
    EXPECT_TRUE(refused.isReady());

    // Another project: the survey read of the first is gone, and the new
    // folder is read.
    session->setRecord(record);
    const fs::path other = makeProject("other");
    session->setProject(other);
    ASSERT_TRUE(reread(window));
    EXPECT_FALSE(window.survey());
    EXPECT_TRUE(window.view().projectLine().startsWith(QStringLiteral("other · ")));
    EXPECT_TRUE(fs::exists(project / "stories" / "basket.md"));
}

TEST_F(MigrationAssistantWindowTest, AFailedSurveyShowsItsSentenceAlone)
{
    writeTestFile(project / ".quorl" / "project.json", R"({"storiesDirectory": "../elsewhere"})");
    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window); }));
    ASSERT_TRUE(window.issue());
    EXPECT_EQ(*window.issue(),
              "The stories folder \u2018../elsewhere\u2019 is not a folder inside the project; Quorl reads nothing from it.");
    EXPECT_EQ(window.view().migrateButton(), nullptr);
}

// A project folder moved or deleted while the project was open was read as
// "Nothing to migrate · no Quorl 2 stories or epics in this project", which
// the folder, once back, may well hold.
TEST_F(MigrationAssistantWindowTest, AProjectFolderThatIsGoneIsSaidToBeGone)
{
    writeTestFile(project / "stories" / "basket.md", "# Basket\n");
    const fs::path moved = project.parent_path() / "shop-moved";
    fs::rename(project, moved);
    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window); }));
    EXPECT_FALSE(window.survey());
    ASSERT_TRUE(window.issue());
    EXPECT_EQ(*window.issue(), projectFolderGone(project));

    fs::rename(moved, project);
    window.checkAgain();
    ASSERT_TRUE(waitUntil([&] { return settled(window) && window.survey(); }));
    EXPECT_FALSE(window.issue());
}

// A run stopped after noting a file in the import ledger and before writing
// its item left the survey saying the file was "Already imported · their
// files are removed", though the record held no item of it.
TEST_F(MigrationAssistantWindowTest, AFileNotedButNeverWrittenIsNotShownAsImported)
{
    writeTestFile(project / "stories" / "noted.md", "# Noted\n");
    writeTestFile(project / "stories" / "written.md", "# Written\n");
    const std::shared_ptr<ProjectStore> record = session->record();
    const fs::path folder = record->url().parent_path();
    Quorl2Migration::ImportLedger ledger;
    const QUuid written = QUuid::createUuid();
    ledger.add("stories/noted.md", sha256Hex("# Noted\n"), QUuid::createUuid());
    ledger.add("stories/written.md", sha256Hex("# Written\n"), written);
    ledger.save(folder);
    Item item("Written", "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        false, PrototypeWish::optional);
    item.id = written;
    testing::runTask(record->insert(std::move(item)));

    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window) && window.survey(); }));
    ASSERT_EQ(window.survey()->stories.size(), 2u);
    EXPECT_EQ(window.survey()->stories[0].slug, "noted");
    EXPECT_FALSE(window.survey()->stories[0].imported);
    EXPECT_TRUE(window.survey()->stories[1].imported);
}

// The stories folder replaced while its survey shows, as by a checkout of
// another branch: the run takes nothing the survey did not read, and the
// report says what it left.
TEST_F(MigrationAssistantWindowTest, AFolderReplacedWhileItsSurveyShowsIsLeftAndSaidSo)
{
    writeTestFile(project / "stories" / "basket.md", "# Basket\n");
    writeTestFile(project / ".quorl" / "state" / "stories" / "basket.json", R"({"accepted": 1})");
    MigrationAssistantWindow window(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(window) && window.survey(); }));
    fs::remove_all(project / "stories");
    writeTestFile(project / "stories" / "basket.md", "# Basket\nAs the other branch has it.\n");

    ASSERT_NE(window.view().migrateButton(), nullptr);
    window.view().migrateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window.report().has_value(); }));
    EXPECT_TRUE(window.report()->imported.empty());
    EXPECT_TRUE(window.report()->removed.empty());
    ASSERT_EQ(window.report()->failed.size(), 1u);
    EXPECT_EQ(window.report()->failed[0].file, "stories/basket.md");
    EXPECT_EQ(readWholeFile(project / "stories" / "basket.md"), "# Basket\nAs the other branch has it.\n");
    EXPECT_TRUE(fs::exists(project / ".quorl" / "state" / "stories" / "basket.json"));
    QStringList shown;
    for (const QLabel *label : window.findChildren<QLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Migrated with problems"))) << shown.join(QStringLiteral(" | ")).toStdString();
}


// A window closed while its migration runs is not reached when the run
// ends; the run itself still finishes.
TEST_F(MigrationAssistantWindowTest, AMigrationWhoseWindowClosesMeanwhileFinishesWithoutIt)
{
    writeTestFile(project / "stories" / "basket.md", "# Basket\n");
    auto window = std::make_unique<MigrationAssistantWindow>(*session);
    ASSERT_TRUE(waitUntil([&] { return settled(*window) && window->survey(); }));
    auto migrating = window->start();
    ASSERT_FALSE(migrating.isReady());
    window.reset();
    testing::runTask(std::move(migrating));
    EXPECT_FALSE(fs::exists(project / "stories" / "basket.md"));
}
} // namespace
} // namespace quorl
