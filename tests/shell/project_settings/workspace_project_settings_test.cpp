#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "lifecycle/models/project_scopes.h"
#include "platform/views/scene_registry.h"
#include "project/project_profile.h"
#include "project/project_sheet_model.h"
#include "project/workspace_conventions.h"
#include "shell/project_settings/project_identity_settings.h"
#include "shell/project_settings/project_queue_groups.h"
#include "shell/project_settings/project_scopes_block.h"
#include "shell/project_settings/scope_card_view.h"
#include "shell/project_settings/workspace_project_settings.h"
#include "shell/project_window/workspace_status_bar.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "window_kit/project_scoped.h"
#include "workspace_kit/settings_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Field = ProjectQueueGroups::Field;

TEST(ProjectQueueNumber, KeepsOnlyTheDigitsOfWhatWasTyped)
{
    struct Case {
        const char *typed;
        std::optional<std::int64_t> value;
    };
    const std::vector<Case> cases{
        {"20", 20},
        {"2a0 GB", 20},
        {"-5", 5},
        {"1 000", 1000},
        {"007", 7},
        {"", std::nullopt},
        {"GB", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"123456789012345678901234", std::nullopt},
        {"1\u0663", std::nullopt},
        {"\u00bd", std::nullopt},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ProjectQueueGroups::filteredNumber(QString::fromUtf8(testCase.typed)), testCase.value)
            << testCase.typed;
}

TEST(ProjectQueueFolder, ShowsTheHomeFolderAsATilde)
{
    EXPECT_EQ(ProjectQueueGroups::shownFolder(fs::path("/home/ann/work/app"), "/home/ann"),
              QStringLiteral("~/work/app"));
    EXPECT_EQ(ProjectQueueGroups::shownFolder(fs::path("/srv/app"), "/home/ann"), QStringLiteral("/srv/app"));
    EXPECT_EQ(ProjectQueueGroups::shownFolder(std::nullopt, "/home/ann"), QString());
}

class WorkspaceProjectSettingsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceProjectSettingsTest()
    {
        root = makeRoot(false);
        project = makeProject("harbour");
        credentials.rewriteKnowledge = [](const fs::path &) {};
    }
    ~WorkspaceProjectSettingsTest() override
    {
        page.reset();
        root->shutdown();
        QThreadPool::globalInstance()->waitForDone();
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    WorkspaceProjectSettings &open(AppModel &model)
    {
        page = std::make_unique<WorkspaceProjectSettings>(model, WorkspaceProjectSettings::Services{
                                                                     clock, hub, nullptr, credentials});
        QObject counting;
        int readmes = 0;
        int branches = 0;
        QObject::connect(page.get(), &WorkspaceProjectSettings::readmeRead, &counting, [&readmes] { ++readmes; });
        QObject::connect(page.get(), &WorkspaceProjectSettings::branchRead, &counting, [&branches] { ++branches; });
        int settings = 0;
        QObject::connect(page.get(), &WorkspaceProjectSettings::settingsRead, &counting, [&settings] { ++settings; });
        page->readSettings();
        if (model.project()) {
            EXPECT_TRUE(testing::waitUntil([&] { return readmes > 0 && branches > 0 && settings > 0; }));
        }
        return *page;
    }
    // The session of the project once its record's open has ended.
    AppModel &openedSession()
    {
        AppModel &session = *root->openSession(project);
        testing::runTask(session.recordSettled());
        return session;
    }
    WorkspaceProjectSettings &openProject() { return open(openedSession()); }
    // Focus moves, and leaving a field is seen, only in the active window.
    void showActive()
    {
        QObject counting;
        int readmes = 0;
        QObject::connect(page.get(), &WorkspaceProjectSettings::readmeRead, &counting, [&readmes] { ++readmes; });
        page->show();
        EXPECT_TRUE(testing::waitUntil([&readmes] { return readmes > 0; }));
        QApplication::setActiveWindow(page.get());
        EXPECT_TRUE(testing::waitForWindowActive(page.get()));
    }

    void type(Field which, const QString &text)
    {
        QLineEdit *field = page->queue()->field(which);
        field->setFocus();
        field->selectAll();
        testing::keyClicks(field, text);
    }
    void clear(Field which)
    {
        QLineEdit *field = page->queue()->field(which);
        field->selectAll();
        testing::keyClick(field, Qt::Key_Backspace);
    }
    void submit(Field which) { testing::keyClick(page->queue()->field(which), Qt::Key_Return); }
    // Until the settings file's reads and writes asked for have ended.
    void settle() { ASSERT_TRUE(testing::waitUntil([this] { return !page->busy(); })); }
    std::string settingsText() const { return read(project / ".quorl" / "project.json"); }

    std::unique_ptr<AppModel> root;
    fs::path project;
    ProjectCredentialSettings::Actions credentials;
    std::unique_ptr<WorkspaceProjectSettings> page;
};

TEST_F(WorkspaceProjectSettingsTest, WithoutAProjectShowsOnlyThatNoneIsOpen)
{
    open(*root);
    ASSERT_NE(page->issue(), nullptr);
    EXPECT_EQ(page->issue()->text(), QStringLiteral("No project is open."));
    EXPECT_EQ(page->identity(), nullptr);
    EXPECT_EQ(page->credentials(), nullptr);
}

TEST_F(WorkspaceProjectSettingsTest, ARecordThatFailedToOpenShowsOnlyItsIssue)
{
    AppModel &session = openedSession();
    session.setRecord(nullptr);
    session.setRecordIssue(std::string("The record could not be opened: disk I/O error"));
    open(session);
    ASSERT_NE(page->issue(), nullptr);
    EXPECT_EQ(page->issue()->text(), QStringLiteral("The record could not be opened: disk I/O error"));
    EXPECT_EQ(page->body(), nullptr);
    // Without an issue the page shows, its scopes reduced to their heading.
    session.setRecordIssue(std::nullopt);
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(page->issue(), nullptr);
    EXPECT_EQ(page->scopes()->newScopeButton(), nullptr);
}

TEST_F(WorkspaceProjectSettingsTest, TheReadPassShowsSettingsReadmeFoundationAndBranch)
{
    testing::setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
                                QStringLiteral("trunk")});
    write(project / "README.md", "# Harbour\n\nBoats in the bay.\n");
    write(project / "CLAUDE.md", "<!-- quorl:foundation v2 -->\n");
    write(project / ".quorl" / "project.json",
          "{\"worktreeDirectory\": \"../trees\", \"quorl\": {\"diskFloorGB\": 40, \"tonightAt\": \"9:05\"}}\n");
    testing::setUpGit(project, {QStringLiteral("add"), QStringLiteral(".")});
    testing::setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                                QStringLiteral("start")});
    AppModel &session = openedSession();
    open(session);
    // The opening writes the agent knowledge into CLAUDE.md on the pool; it
    // ends before the file is removed below, or it would write it back.
    testing::runTask(session.refreshProjectSetup());
    EXPECT_EQ(page->issue(), nullptr);
    EXPECT_EQ(page->readme(), QStringLiteral("6 words"));
    EXPECT_EQ(page->foundation(), QStringLiteral("present"));
    EXPECT_EQ(page->branch(), std::optional<std::string>("trunk"));
    EXPECT_EQ(page->queue()->branchText(), QStringLiteral("trunk"));
    EXPECT_EQ(page->queue()->folderText(), QStringLiteral("~/harbour"));
    EXPECT_EQ(page->queue()->field(Field::worktreeDirectory)->text(), QStringLiteral("../trees"));
    EXPECT_EQ(page->queue()->field(Field::diskFloor)->text(), QStringLiteral("40"));
    EXPECT_EQ(page->queue()->field(Field::tonight)->text(), QStringLiteral("9:05"));
    ASSERT_NE(page->identity(), nullptr);
    ASSERT_NE(page->credentials(), nullptr);
    EXPECT_FALSE(page->error());

    // Detached: no branch, and the README gone reads "Missing".
    testing::setUpGit(project, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
    fs::remove(project / "README.md");
    fs::remove(project / "CLAUDE.md");
    openProject();
    EXPECT_EQ(page->branch(), std::nullopt);
    EXPECT_EQ(page->queue()->branchText(), QStringLiteral("\u2014"));
    EXPECT_EQ(page->readme(), QStringLiteral("Missing"));
    EXPECT_EQ(page->foundation(), QStringLiteral("missing"));
}

// Git lists the repository's main working tree first; a project opened in a
// worktree linked to it (its .git a file) is on a branch of its own.
TEST_F(WorkspaceProjectSettingsTest, AProjectInALinkedWorktreeShowsItsOwnBranch)
{
    const fs::path main = project.parent_path() / "harbour-main";
    fs::create_directories(main);
    testing::setUpGit(main, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    write(main / "README.md", "# Harbour\n");
    testing::setUpGit(main, {QStringLiteral("add"), QStringLiteral(".")});
    testing::setUpGit(main, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("start")});
    // Git makes the worktree's folder itself; the project's identity moves in.
    const fs::path identity = project.parent_path() / "harbour-identity";
    fs::rename(project, identity);
    testing::setUpGit(main, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"),
                             QStringLiteral("feature"), QString::fromStdString(project.string())});
    fs::rename(identity / ".quorl", project / ".quorl");
    ASSERT_TRUE(fs::is_regular_file(project / ".git"));
    openProject();
    EXPECT_EQ(page->branch(), std::optional<std::string>("feature"));
    EXPECT_EQ(page->queue()->branchText(), QStringLiteral("feature"));
}

TEST_F(WorkspaceProjectSettingsTest, TheReadmeIsReadAgainWhenTheSetupChanges)
{
    AppModel &session = openedSession();
    open(session);
    EXPECT_EQ(page->readme(), QStringLiteral("Missing"));
    write(project / "README.md", "# Harbour\n");
    QObject counting;
    int readmes = 0;
    QObject::connect(page.get(), &WorkspaceProjectSettings::readmeRead, &counting, [&readmes] { ++readmes; });
    ProjectSetupState setup;
    setup.projectText = "The README says nothing yet.";
    session.setProjectSetup(setup);
    EXPECT_TRUE(testing::waitUntil([&readmes] { return readmes > 0; }));
    EXPECT_EQ(page->readme(), QStringLiteral("Says nothing beyond its title"));

    // A README that is no UTF-8 keeps the last summary beside its failure.
    write(project / "README.md", "# Harbour\n\n\xff\xfe\n");
    setup.projectText = "Still nothing.";
    session.setProjectSetup(setup);
    EXPECT_TRUE(testing::waitUntil([&readmes] { return readmes > 1; }));
    EXPECT_EQ(page->readme(), QStringLiteral("Says nothing beyond its title"));
    ASSERT_TRUE(page->error());
}

TEST_F(WorkspaceProjectSettingsTest, AMalformedSettingsFileKeepsItsErrorAndRefusesQueueEdits)
{
    write(project / "README.md", "# Harbour\n\nBoats.\n");
    write(project / ".quorl" / "project.json", "{\"quorl\": [1]}\n");
    openProject();
    ASSERT_TRUE(page->settingsError());
    EXPECT_EQ(*page->settingsError(), QStringLiteral("The project's quorl settings must be an object."));
    EXPECT_EQ(page->readme(), QStringLiteral("3 words")) << "the README read succeeded";
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("settingsError"))->isVisibleTo(page.get()));
    QLineEdit *floor = page->queue()->field(Field::diskFloor);
    EXPECT_TRUE(floor->isReadOnly());
    EXPECT_EQ(floor->toolTip(), *page->settingsError());
    auto *why = page->queue()->findChild<QLabel *>(QStringLiteral("queueReadOnly"));
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisibleTo(page.get()));
    page->saveQueue();
    EXPECT_EQ(settingsText(), "{\"quorl\": [1]}\n");

    // Mended by hand: the next read pass clears it and the fields open,
    // once the file was read off the main thread.
    write(project / ".quorl" / "project.json", "{\"quorl\": {}}\n");
    QObject counting;
    int reads = 0;
    QObject::connect(page.get(), &WorkspaceProjectSettings::settingsRead, &counting, [&reads] { ++reads; });
    page->readSettings();
    EXPECT_TRUE(page->settingsError()) << "the settings were read on the main thread";
    ASSERT_TRUE(testing::waitUntil([&reads] { return reads > 0; }));
    EXPECT_FALSE(page->settingsError());
    EXPECT_FALSE(floor->isReadOnly());
    EXPECT_FALSE(why->isVisibleTo(page.get()));
}

TEST_F(WorkspaceProjectSettingsTest, SavesOnlyWhatChangedWhenAFieldIsLeftOrSubmitted)
{
    const std::string original = "{\n  \"zeta\": 1.50,\n  \"quorl\": {\n    \"diskFloorGB\": 40,\n"
                                 "    \"setupCommand\": \"make env\"\n  }\n}\n";
    write(project / ".quorl" / "project.json", original);
    openProject();
    showActive();
    page->saveQueue();
    EXPECT_EQ(settingsText(), original) << "an equal draft writes nothing";

    type(Field::diskFloor, QStringLiteral("6x5"));
    EXPECT_EQ(page->queue()->field(Field::diskFloor)->text(), QStringLiteral("65"));
    submit(Field::diskFloor);
    // Written off the main thread: the page takes what it wrote only once
    // the main thread is handed back.
    ASSERT_TRUE(page->settings());
    EXPECT_EQ(page->settings()->diskFloorGB, 40);
    settle();
    EXPECT_EQ(page->settings()->diskFloorGB, 65);
    EXPECT_NE(settingsText().find("\"diskFloorGB\": 65"), std::string::npos) << settingsText();
    EXPECT_NE(settingsText().find("\"zeta\": 1.50"), std::string::npos);

    type(Field::tonight, QStringLiteral("7:30"));
    page->queue()->field(Field::worktreeDirectory)->setFocus();
    settle();
    EXPECT_NE(settingsText().find("\"tonightAt\": \"07:30\""), std::string::npos) << settingsText();
    EXPECT_EQ(page->queue()->field(Field::tonight)->text(), QStringLiteral("07:30"));

    const std::string before = settingsText();
    type(Field::tonight, QStringLiteral("25:99"));
    submit(Field::tonight);
    settle();
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(page->queue()->field(Field::tonight)->text(), QStringLiteral("25:99"));
    ASSERT_TRUE(page->error());
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("pageError"))->isVisibleTo(page.get()));

    // Two saves in a row: the second is made against what the first wrote.
    clear(Field::tonight);
    submit(Field::tonight);
    clear(Field::diskFloor);
    submit(Field::diskFloor);
    settle();
    EXPECT_FALSE(page->error());
    const std::string after = settingsText();
    EXPECT_EQ(after.find("tonightAt"), std::string::npos) << after;
    EXPECT_EQ(after.find("diskFloorGB"), std::string::npos) << after;
    EXPECT_NE(after.find("\"setupCommand\": \"make env\""), std::string::npos) << after;
}

TEST_F(WorkspaceProjectSettingsTest, AReadPassArrivingWhileAFieldIsTypedInKeepsWhatWasTyped)
{
    struct Case {
        Field field;
        QString typed;
        std::string written;
    };
    const std::vector<Case> cases{
        {Field::worktreeDirectory, QStringLiteral("../trees"), "\"worktreeDirectory\": \"../trees\""},
        {Field::diskFloor, QStringLiteral("65"), "\"diskFloorGB\": 65"},
        {Field::tonight, QStringLiteral("7:30"), "\"tonightAt\": \"07:30\""},
    };
    for (const Case &testCase : cases) {
        write(project / ".quorl" / "project.json", "{\"editor\": 1, \"quorl\": {\"diskFloorGB\": 40}}\n");
        openProject();
        showActive();
        type(testCase.field, testCase.typed);
        // Another program's change, and the page reading the file again
        // while the person is still in the field.
        write(project / ".quorl" / "project.json", "{\"editor\": 2, \"quorl\": {\"diskFloorGB\": 40}}\n");
        page->readSettings();
        settle();
        EXPECT_EQ(page->queue()->field(testCase.field)->text(), testCase.typed) << testCase.written;
        page->identity()->nameField()->setFocus();
        settle();
        const std::string text = settingsText();
        EXPECT_NE(text.find(testCase.written), std::string::npos) << text;
        EXPECT_NE(text.find("\"editor\": 2"), std::string::npos) << text;
        page.reset();
    }

    // A field only sat in follows what was read, and leaving it writes
    // nothing over the other program's value.
    write(project / ".quorl" / "project.json", "{\"quorl\": {\"diskFloorGB\": 40}}\n");
    openProject();
    showActive();
    page->queue()->field(Field::diskFloor)->setFocus();
    write(project / ".quorl" / "project.json", "{\"quorl\": {\"diskFloorGB\": 50}}\n");
    page->readSettings();
    settle();
    EXPECT_EQ(page->queue()->field(Field::diskFloor)->text(), QStringLiteral("50"));
    page->identity()->nameField()->setFocus();
    settle();
    EXPECT_EQ(settingsText(), "{\"quorl\": {\"diskFloorGB\": 50}}\n");
}

TEST_F(WorkspaceProjectSettingsTest, IdentitySavesOnColourAndLeavingTheName)
{
    write(project / ".quorl" / "project.json", "{\"name\": \"Harbour\"}\n");
    openProject();
    showActive();
    QLineEdit *name = page->identity()->nameField();
    EXPECT_EQ(name->text(), QStringLiteral("Harbour"));
    name->setFocus();
    testing::keyClicks(name, QStringLiteral(" Bay"));
    EXPECT_EQ(settingsText().find("Harbour Bay"), std::string::npos) << "typing alone saves nothing";
    page->queue()->field(Field::tonight)->setFocus();
    settle();
    EXPECT_NE(settingsText().find("\"name\": \"Harbour Bay\""), std::string::npos) << settingsText();
    page->identityModel()->setColour(std::string("#0d9488"));
    EXPECT_EQ(page->identityModel()->saved().colour, std::nullopt) << "the write ends off the main thread";
    settle();
    EXPECT_EQ(page->identityModel()->saved().colour, std::optional<std::string>("#0d9488"));
    EXPECT_NE(settingsText().find("#0d9488"), std::string::npos) << settingsText();

    write(project / ".quorl" / "project.json", "{\"name\": \"Harbour Bay\", \"quorl\": 3}\n");
    page->identityModel()->setColour(std::string("#475569"));
    EXPECT_FALSE(page->identity()->errorLine()->isVisibleTo(page.get()));
    settle();
    EXPECT_TRUE(page->identity()->errorLine()->isVisibleTo(page.get()));
    EXPECT_EQ(page->identity()->errorLine()->text(), QStringLiteral("The project's quorl settings must be an object."));
}

TEST_F(WorkspaceProjectSettingsTest, AnotherProgramsChangeMadeWhileThePageShowsIsKeptAndSaid)
{
    const fs::path settings = project / ".quorl" / "project.json";
    const auto kept = [](const char *field) {
        return QStringLiteral("Another program changed the project's %1 in its settings file while this window "
                              "showed it, so Quorl kept that change and shows it here in place of yours. Make your "
                              "change again to save it.")
            .arg(QString::fromUtf8(field));
    };
    const std::vector<std::string> commit{"git:commit-as-you-go"};
    std::vector<std::string> defaults;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        if (ProjectSheetModel::defaultConventions().contains(convention.id))
            defaults.push_back(convention.id);
    const auto chooseColour = [](WorkspaceProjectSettings &shown) {
        shown.identityModel()->setColour(std::string("#0d9488"));
    };
    const auto rename = [](WorkspaceProjectSettings &shown) {
        QLineEdit *name = shown.identity()->nameField();
        name->setFocus();
        name->selectAll();
        testing::keyClicks(name, QStringLiteral("Harbour Bay"));
        testing::keyClick(name, Qt::Key_Return);
    };
    struct Case {
        const char *what;
        std::string theirs;
        std::function<void(WorkspaceProjectSettings &)> edit;
        ProjectProfile file;
        QString nameShown;
        std::optional<QString> error;
        // What the file holds once the person made the change again.
        std::optional<ProjectProfile> again;
    };
    const std::vector<Case> cases{
        {"conventions written while the page showed none",
         "{\"name\": \"Harbour\", \"conventions\": [\"git:commit-as-you-go\"], \"editor\": {\"tabs\": 2}}\n",
         chooseColour, {"Harbour", "#0d9488", commit}, QStringLiteral("Harbour"), kept("conventions"), std::nullopt},
        {"a name written while the person typed another", "{\"name\": \"Quay\", \"editor\": {\"tabs\": 2}}\n",
         rename, {"Quay", std::nullopt, defaults}, QStringLiteral("Quay"), kept("name"),
         ProjectProfile{"Harbour Bay", std::nullopt, defaults}},
        {"a name written while the person chose a colour", "{\"name\": \"Quay\", \"editor\": {\"tabs\": 2}}\n",
         chooseColour, {"Quay", "#0d9488", defaults}, QStringLiteral("Quay"), std::nullopt, std::nullopt},
    };
    for (const Case &testCase : cases) {
        write(settings, "{\"name\": \"Harbour\"}\n");
        openProject();
        showActive();
        write(settings, testCase.theirs);
        testCase.edit(*page);
        settle();
        EXPECT_EQ(ProjectProfile::load(project), testCase.file) << testCase.what;
        EXPECT_NE(settingsText().find("\"editor\""), std::string::npos) << testCase.what << settingsText();
        EXPECT_EQ(page->identity()->nameField()->text(), testCase.nameShown) << testCase.what;
        EXPECT_EQ(page->identity()->errorLine()->isVisibleTo(page.get()), testCase.error.has_value())
            << testCase.what;
        EXPECT_EQ(page->identity()->errorLine()->text(), testCase.error.value_or(QString())) << testCase.what;
        EXPECT_EQ(page->identityModel()->wholeProfile(), testCase.file) << testCase.what << ": shown as the file is";
        if (testCase.again) {
            testCase.edit(*page);
            settle();
            EXPECT_EQ(ProjectProfile::load(project), *testCase.again) << testCase.what;
            EXPECT_FALSE(page->identity()->errorLine()->isVisibleTo(page.get())) << testCase.what;
        }
        page.reset();
    }
}

TEST_F(WorkspaceProjectSettingsTest, WhatWasAskedOnOneProjectLandsInItAfterThePageMovedOn)
{
    write(project / ".quorl" / "project.json", "{\"name\": \"Harbour\", \"quorl\": {\"diskFloorGB\": 40}}\n");
    const fs::path quay = makeProject("quay");
    const std::string quayText = "{\"name\": \"Quay\", \"quorl\": {\"diskFloorGB\": 10}}\n";
    write(quay / ".quorl" / "project.json", quayText);
    AppModel &session = openedSession();
    open(session);
    showActive();

    // A read still on its way holds the save back until the page has moved
    // to the quay, whose own read comes after it.
    page->readSettings();
    type(Field::diskFloor, QStringLiteral("65"));
    submit(Field::diskFloor);
    page->identityModel()->setColour(std::string("#0d9488"));
    session.openProject(quay);
    ASSERT_EQ(session.project(), std::optional<fs::path>(quay));
    page->readSettings();
    settle();

    const std::string harbourText = settingsText();
    EXPECT_NE(harbourText.find("\"diskFloorGB\": 65"), std::string::npos) << harbourText;
    EXPECT_NE(harbourText.find("#0d9488"), std::string::npos) << harbourText;
    EXPECT_EQ(read(quay / ".quorl" / "project.json"), quayText);
    // The page shows the quay, not what the harbour's reads and writes met.
    ASSERT_TRUE(page->identityModel());
    EXPECT_EQ(page->identityModel()->project(), quay);
    EXPECT_EQ(page->identity()->nameField()->text(), QStringLiteral("Quay"));
    ASSERT_TRUE(page->settings());
    EXPECT_EQ(page->settings()->diskFloorGB, 10);
    EXPECT_EQ(page->queue()->field(Field::diskFloor)->text(), QStringLiteral("10"));
}

TEST_F(WorkspaceProjectSettingsTest, ScopesBeginAsNoneAndANewScopeIsWrittenToTheRecord)
{
    AppModel &session = openedSession();
    ASSERT_TRUE(session.record());
    open(session);
    ProjectScopesBlock *scopes = page->scopes();
    testing::runTask(scopes->reload());
    ASSERT_TRUE(scopes->loader().value());
    EXPECT_EQ(scopes->grid(), nullptr);
    std::vector<QString> values;
    for (SettingsValue *value : scopes->findChildren<SettingsValue *>())
        if (value->isVisibleTo(scopes))
            values.push_back(value->text());
    EXPECT_EQ(values, std::vector<QString>{QStringLiteral("None yet")});

    int writes = 0;
    QObject counting;
    QObject::connect(scopes, &ProjectScopesBlock::writeEnded, &counting, [&writes] { ++writes; });
    const auto saveNew = [&](const QString &name) {
        scopes->newScopeButton()->click();
        EXPECT_FALSE(scopes->newScopeButton()->isEnabled());
        auto *editor = scopes->grid()->findChild<ScopeEditor *>(QStringLiteral("newScopeEditor"));
        ASSERT_NE(editor, nullptr);
        testing::keyClicks(editor->nameField(), name);
        const int before = writes;
        editor->saveButton()->click();
        EXPECT_TRUE(testing::waitUntil([&] { return writes > before; }));
    };
    saveNew(QStringLiteral(" web "));
    EXPECT_FALSE(scopes->creating());
    EXPECT_FALSE(page->error());
    testing::runTask(scopes->reload());
    ASSERT_EQ(scopes->loader().value()->scopes.size(), 1U);
    EXPECT_EQ(scopes->loader().value()->scopes.front().name, "web");

    // A refused scope keeps its editor open, with the sentence at the top,
    // brought into sight from the scopes far below it.
    showActive();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("projectSettingsScroll"));
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    saveNew(QStringLiteral("web"));
    ASSERT_TRUE(scopes->creating());
    EXPECT_EQ(scopes->creating()->name, "web");
    EXPECT_EQ(page->error(), QStringLiteral("A scope named web already exists."));
    auto *error = page->findChild<QLabel *>(QStringLiteral("pageError"));
    EXPECT_TRUE(error->isVisibleTo(page.get()));
    QApplication::processEvents();
    EXPECT_FALSE(error->visibleRegion().isEmpty()) << "the sentence stands out of sight";
}

TEST_F(WorkspaceProjectSettingsTest, ScopesReadAgainWhenTheRecordAnnouncesAChange)
{
    AppModel &session = openedSession();
    ASSERT_TRUE(session.record());
    open(session);
    showActive();
    ProjectScopesBlock *scopes = page->scopes();
    ASSERT_TRUE(testing::waitUntil([scopes] { return scopes->loader().value().has_value(); }));
    EXPECT_TRUE(scopes->loader().value()->scopes.empty());
    // Another writer, as the project manager's scope tool would be.
    testing::runTask(ProjectScopes::create({QUuid::createUuid(), "api", ScopeKind::app, {"api/**"}, {}, {}},
                                           session.record()));
    EXPECT_TRUE(testing::waitUntil([scopes] { return scopes->loader().value()->scopes.size() == 1; }));
    ASSERT_NE(scopes->grid(), nullptr);
    EXPECT_EQ(scopes->grid()->findChildren<ScopeCardView *>().size(), 1);
}

// The scopes are read again every 5 s, equal or not, while a person may be
// typing in a scope's editor: the field keeps the keyboard, its text and its
// cursor through the read. Opened with the keyboard, an editor takes the
// keyboard in its name field; closed, it gives it back to its scope's card
// or to "New scope", ringed as the keyboard had it, and a read that brings a
// card keeps it there.
TEST_F(WorkspaceProjectSettingsTest, TheScopesKeepTheKeyboardThroughAReadAndTheirEditors)
{
    AppModel &session = openedSession();
    ASSERT_TRUE(session.record());
    testing::runTask(ProjectScopes::create({QUuid::createUuid(), "api", ScopeKind::app, {"api/**"}, {}, {}},
                                           session.record()));
    open(session);
    showActive();
    ProjectScopesBlock *scopes = page->scopes();
    ASSERT_TRUE(testing::waitUntil([scopes] { return scopes->grid() != nullptr; }));
    const auto card = [scopes] { return scopes->grid()->findChild<ScopeCardView *>(); };
    const auto editor = [scopes](const char *name) { return scopes->grid()->findChild<ScopeEditor *>(QString::fromLatin1(name)); };

    // "New scope" pressed with Space, a name typed, and a read between.
    scopes->newScopeButton()->setFocus(Qt::TabFocusReason);
    testing::keyClick(scopes->newScopeButton(), Qt::Key_Space);
    ASSERT_TRUE(editor("newScopeEditor"));
    EXPECT_EQ(QApplication::focusWidget(), editor("newScopeEditor")->nameField());
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("web"));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    testing::runTask(scopes->reload());
    QApplication::processEvents();
    ASSERT_TRUE(editor("newScopeEditor"));
    QLineEdit *name = editor("newScopeEditor")->nameField();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->text(), QStringLiteral("web"));
    EXPECT_EQ(name->cursorPosition(), 2);
    testing::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), QStringLiteral("wexb"));

    // Cancel gives the keyboard back to "New scope".
    auto *cancel = editor("newScopeEditor")->findChild<QPushButton *>(QStringLiteral("scopeCancel"));
    ASSERT_TRUE(cancel);
    cancel->setFocus(Qt::TabFocusReason);
    testing::keyClick(cancel, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(editor("newScopeEditor"));
    EXPECT_EQ(QApplication::focusWidget(), scopes->newScopeButton());

    // A card opened with Return, and its editor's Cancel.
    ASSERT_TRUE(card());
    card()->setFocus(Qt::TabFocusReason);
    testing::keyClick(card(), Qt::Key_Return);
    ASSERT_TRUE(editor("scopeEditor"));
    EXPECT_EQ(QApplication::focusWidget(), editor("scopeEditor")->nameField());
    cancel = editor("scopeEditor")->findChild<QPushButton *>(QStringLiteral("scopeCancel"));
    ASSERT_TRUE(cancel);
    cancel->setFocus(Qt::TabFocusReason);
    testing::keyClick(cancel, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(card());
    EXPECT_EQ(QApplication::focusWidget(), card());

    // A scope saved from the keyboard gives it back to "New scope", which
    // keeps it as the read brings the new scope's card before it.
    int writes = 0;
    QObject counting;
    QObject::connect(scopes, &ProjectScopesBlock::writeEnded, &counting, [&writes] { ++writes; });
    scopes->newScopeButton()->setFocus(Qt::TabFocusReason);
    testing::keyClick(scopes->newScopeButton(), Qt::Key_Space);
    ASSERT_TRUE(editor("newScopeEditor"));
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("web"));
    QPushButton *save = editor("newScopeEditor")->saveButton();
    save->setFocus(Qt::TabFocusReason);
    testing::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(testing::waitUntil([&writes] { return writes > 0; }));
    EXPECT_EQ(QApplication::focusWidget(), scopes->newScopeButton());
    testing::runTask(scopes->reload());
    QApplication::processEvents();
    ASSERT_EQ(scopes->grid()->findChildren<ScopeCardView *>().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), scopes->newScopeButton());
}

TEST_F(WorkspaceProjectSettingsTest, TheStatusBarProjectButtonOpensTheWindowOnceAndBringsItForward)
{
    AppModel &session = openedSession();
    SceneRegistry scenes;
    declareProjectSettingsScene(scenes, *root, {clock, hub, nullptr, credentials});
    WorkspaceStatusBar bar(session, &scenes, {}, [] { return std::nullopt; });
    bar.resize(900, 30);
    bar.show();
    testing::mouseClick(bar.projectButton(), Qt::LeftButton);
    const std::vector<QWidget *> first = scenes.windows(QStringLiteral("project-settings"));
    ASSERT_EQ(first.size(), 1U);
    EXPECT_TRUE(first.front()->windowTitle().endsWith(QStringLiteral(" | Project settings")))
        << first.front()->windowTitle().toStdString();
    auto *scoped = qobject_cast<ProjectScoped *>(first.front());
    if (!scoped)
        scoped = first.front()->findChild<ProjectScoped *>();
    ASSERT_NE(scoped, nullptr);
    EXPECT_EQ(scoped->session(), &session);
    EXPECT_NE(qobject_cast<WorkspaceProjectSettings *>(scoped->content()), nullptr);
    testing::mouseClick(bar.projectButton(), Qt::LeftButton);
    EXPECT_EQ(scenes.windows(QStringLiteral("project-settings")), first) << "the same window comes forward";
    QThreadPool::globalInstance()->waitForDone();
    for (int turn = 0; turn < 6; ++turn)
        QCoreApplication::processEvents();
    for (QWidget *opened : scenes.windows(QStringLiteral("project-settings")))
        delete opened;
}

} // namespace
} // namespace quorl
