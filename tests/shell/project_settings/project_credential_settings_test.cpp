#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "shell/project_settings/project_credential_settings.h"
#include "support/pool_hold.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/page_in_window.h"
#include "support/wait_until.h"
#include "workspace_kit/settings_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Kind = AgentCredentialSource::Kind;

TEST(ProjectCredentialPaths, StoresAChosenEnvFileRelativeWherePossible)
{
    struct Case {
        const char *file;
        const char *stored;
    };
    const std::vector<Case> cases{
        {"/home/ann/app/.env", ".env"},
        {"/home/ann/app/config/.env.local", "config/.env.local"},
        {"/home/ann/.zshrc", "~/.zshrc"},
        {"/home/ann/application/.env", "~/application/.env"},
        {"/etc/app.env", "/etc/app.env"},
        {"/home/annie/.env", "/home/annie/.env"},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ProjectCredentialSettings::storedEnvPath(testCase.file, "/home/ann/app", "/home/ann"),
                  testCase.stored);
    struct Resolved {
        const char *stored;
        const char *path;
    };
    for (const Resolved &testCase : std::vector<Resolved>{{".env", "/home/ann/app/.env"},
                                                           {"~/.zshrc", "/home/ann/.zshrc"},
                                                           {"/etc/app.env", "/etc/app.env"},
                                                           {"~other", "/home/ann/app/~other"}})
        EXPECT_EQ(ProjectCredentialSettings::resolvedEnvPath(testCase.stored, "/home/ann/app", "/home/ann"),
                  fs::path(testCase.path));
}

TEST(ProjectCredentialStatus, SaysWhetherEachSourceIsReady)
{
    QTemporaryDir dir;
    const fs::path home = dir.path().toStdString();
    const fs::path project = home / "app";
    fs::create_directories(project);
    std::ofstream(project / ".env") << "A=1\n";
    std::ofstream(home / ".zshrc") << "";
    CredentialDetection nothing;
    CredentialDetection keyholdOnly;
    keyholdOnly.keyhold.appURL = "/usr/share/applications/app.quorl.Keyhold.desktop";
    CredentialDetection authorised = keyholdOnly;
    authorised.keyholdAuthorised = true;
    CredentialDetection unauthorised = keyholdOnly;
    unauthorised.keyholdAuthorised = false;
    CredentialDetection application;
    application.onePasswordApp = "/opt/1Password/1password";
    CredentialDetection server = application;
    server.onePasswordMCP = "/usr/local/bin/1password-mcp";
    CredentialDetection profiles;
    profiles.awsProfiles = {"default", "dev"};
    struct Case {
        AgentCredentialSource source;
        const CredentialDetection &detected;
        const char *status;
    };
    const std::vector<Case> cases{
        {{Kind::keyhold, std::nullopt}, nothing, "Not installed"},
        {{Kind::keyhold, std::nullopt}, keyholdOnly, "This folder is not authorised yet"},
        {{Kind::keyhold, std::nullopt}, unauthorised, "This folder is not authorised yet"},
        {{Kind::keyhold, std::nullopt}, authorised, "Ready · this folder is authorised"},
        {{Kind::onePassword, std::nullopt}, nothing, "1Password is not installed"},
        {{Kind::onePassword, std::nullopt}, application,
         "Turn on Settings › Developer › Integrate with MCP clients in 1Password"},
        {{Kind::onePassword, std::nullopt}, server, "Ready · 1password-mcp"},
        {{Kind::envFile, ".env"}, nothing, ".env"},
        {{Kind::envFile, "~/.zshrc"}, nothing, "~/.zshrc"},
        {{Kind::envFile, ".env.local"}, nothing, ".env.local · not found"},
        {{Kind::envFile, "~/.env"}, nothing, "~/.env · not found"},
        {{Kind::awsProfile, "dev"}, profiles, "dev"},
        {{Kind::awsProfile, "ops"}, profiles, "ops · not in ~/.aws"},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ProjectCredentialSettings::status(testCase.source, testCase.detected, project, home),
                  QString::fromUtf8(testCase.status))
            << testCase.source.id();
}

class ProjectCredentialSettingsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ProjectCredentialSettingsTest()
    {
        root = makeRoot(false);
        project = makeProject("harbour");
        write(project / ".quorl" / "project.json", "{\n  \"name\": \"Harbour\",\n  \"zeta\": [1, 2],\n  \"quorl\": "
                                                   "{\n    \"tonightAt\": \"21:30\"\n  }\n}\n");
        write(home / ".aws" / "config", "[default]\n[profile dev]\n");
        write(project / ".env", "A=1\n");
        actions.chooseEnvFile = [this](const fs::path &) { return picked; };
        actions.rewriteKnowledge = [this](const fs::path &folder) {
            rewrites.push_back(std::make_unique<QCoro::Task<void>>(root->writeProjectKnowledge(folder)));
        };
        actions.openApplication = [this](const InstalledApplication &app) { opened.push_back(app.location); };
    }
    ~ProjectCredentialSettingsTest() override
    {
        settings.reset();
        for (auto &rewrite : rewrites)
            testing::runTask(std::move(*rewrite));
        root->shutdown();
        QThreadPool::globalInstance()->waitForDone();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    ProjectCredentialSettings &open()
    {
        settings = std::make_unique<ProjectCredentialSettings>(*root, project, actions);
        QObject counting;
        int reads = 0;
        QObject::connect(settings.get(), &ProjectCredentialSettings::readFinished, &counting, [&reads] { ++reads; });
        settings->read();
        EXPECT_TRUE(testing::waitUntil([&reads] { return reads > 0; }));
        return *settings;
    }

    std::vector<QString> rows() const
    {
        std::vector<QString> labels;
        for (SettingsRow *row : settings->group()->findChildren<SettingsRow *>())
            labels.push_back(row->label() ? row->label()->text() : QString());
        return labels;
    }
    std::vector<QString> buttons() const
    {
        std::vector<QString> titles;
        for (QPushButton *button : settings->group()->findChildren<QPushButton *>())
            titles.push_back(button->text());
        return titles;
    }
    void press(const QString &title)
    {
        for (QPushButton *button : settings->group()->findChildren<QPushButton *>())
            if (button->text() == title) {
                button->click();
                return;
            }
        ADD_FAILURE() << title.toStdString();
    }
    std::vector<QToolButton *> arrows(const QString &help) const
    {
        std::vector<QToolButton *> found;
        for (QToolButton *button : settings->group()->findChildren<QToolButton *>())
            if (button->toolTip() == help)
                found.push_back(button);
        return found;
    }
    std::string settingsText() const { return read(project / ".quorl" / "project.json"); }
    // Until the list's reads and writes asked for have ended.
    void settle() { ASSERT_TRUE(testing::waitUntil([this] { return !settings->busy(); })); }
    void finishRewrites()
    {
        for (auto &rewrite : rewrites)
            testing::runTask(std::move(*rewrite));
        rewrites.clear();
    }

    std::unique_ptr<AppModel> root;
    fs::path project;
    std::optional<fs::path> picked;
    std::vector<std::unique_ptr<QCoro::Task<void>>> rewrites;
    std::vector<fs::path> opened;
    ProjectCredentialSettings::Actions actions;
    std::unique_ptr<ProjectCredentialSettings> settings;
};

TEST_F(ProjectCredentialSettingsTest, ChoosingSourcesRewritesTheListAndTheFoundationBlock)
{
    open();
    EXPECT_EQ(settings->chosen(), std::nullopt);
    EXPECT_EQ(rows(), (std::vector<QString>{QStringLiteral("Chosen"), QStringLiteral("On this computer"),
                                            QStringLiteral("Add")}));
    EXPECT_EQ(buttons(), (std::vector<QString>{QStringLiteral("+ Env file · .env"),
                                               QStringLiteral("+ AWS profile · default"),
                                               QStringLiteral("+ AWS profile · dev"), QStringLiteral("Env file…"),
                                               QStringLiteral("1Password"), QStringLiteral("Keyhold")}));

    settings->profileField()->setText(QStringLiteral("  dev\t"));
    settings->addProfile();
    // Written off the main thread: the list and the field change once the
    // main thread is handed back.
    EXPECT_EQ(settings->chosen(), std::nullopt);
    EXPECT_EQ(settings->profileField()->text(), QStringLiteral("  dev\t"));
    settle();
    EXPECT_TRUE(settings->profileField()->text().isEmpty());
    // Asked for in a row, each change builds on the one before it.
    for (const fs::path &file : {project / "secrets" / ".env.prod", home / ".zshrc", fs::path("/etc/app.env")}) {
        picked = file;
        press(QStringLiteral("Env file…"));
    }
    press(QStringLiteral("Keyhold"));
    settle();
    using Sources = ProjectCredentialSettings::Sources;
    const AgentCredentialSource keyhold{Kind::keyhold, std::nullopt};
    const Sources written{{Kind::awsProfile, "dev"}, {Kind::envFile, "secrets/.env.prod"},
                          {Kind::envFile, "~/.zshrc"}, {Kind::envFile, "/etc/app.env"}, keyhold};
    EXPECT_EQ(settings->chosen(), written);
    EXPECT_EQ(rewrites.size(), 5U);

    // The last row moves up once, then the first goes.
    arrows(QStringLiteral("Look here earlier")).back()->click();
    settle();
    EXPECT_FALSE(arrows(QStringLiteral("Look here earlier")).front()->isEnabled());
    arrows(QStringLiteral("Remove")).front()->click();
    settle();
    const Sources moved{{Kind::envFile, "secrets/.env.prod"}, {Kind::envFile, "~/.zshrc"}, keyhold,
                        {Kind::envFile, "/etc/app.env"}};
    EXPECT_EQ(settings->chosen(), moved);
    const std::string text = settingsText();
    EXPECT_LT(text.find("\"name\": \"Harbour\""), text.find("\"zeta\": [1, 2]"));
    EXPECT_LT(text.find("\"tonightAt\": \"21:30\""), text.find("\"credentials\""));
    EXPECT_EQ(text.find("aws_profile"), std::string::npos);
    EXPECT_NE(text.find("\"~/.zshrc\""), std::string::npos);
    const std::vector<QString> shown = buttons();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("Keyhold")), 0);

    finishRewrites();
    const std::string claude = read(project / "CLAUDE.md");
    const std::size_t section = claude.find("### Credentials");
    ASSERT_NE(section, std::string::npos) << claude;
    EXPECT_LT(claude.find("secrets/.env.prod", section), claude.find("~/.zshrc", section));
    EXPECT_EQ(claude.find("AWS profile", section), std::string::npos) << claude;

    // Everything removed is an empty list, not the default.
    for (std::size_t left = settings->chosen()->size(); left > 0; --left) {
        arrows(QStringLiteral("Remove")).front()->click();
        settle();
    }
    EXPECT_EQ(settings->chosen(), Sources{});
    EXPECT_NE(settingsText().find("\"credentials\": []"), std::string::npos) << settingsText();
    const std::vector<QString> labels = rows();
    EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Chosen")), labels.end());
    EXPECT_EQ(settings->group()->findChildren<SettingsValue *>().front()->text(), QStringLiteral("None"));
}

TEST_F(ProjectCredentialSettingsTest, ARefusedOrRepeatedSourceWritesNothing)
{
    write(project / ".quorl" / "project.json",
          "{\"quorl\": {\"credentials\": [{\"kind\": \"aws_profile\", \"profile\": \"dev\"}]}}\n");
    open();
    const std::string before = settingsText();
    settings->profileField()->setText(QStringLiteral("dev"));
    settings->addProfile();
    settle();
    EXPECT_TRUE(settings->profileField()->text().isEmpty()) << "already listed: emptied, nothing written";
    settings->profileField()->setText(QStringLiteral("   "));
    settings->addProfile();
    EXPECT_EQ(settings->profileField()->text(), QStringLiteral("   "));
    settings->profileField()->setText(QStringLiteral("ops\u2028rm -rf"));
    settings->addProfile();
    settle();
    EXPECT_EQ(settings->profileField()->text(), QStringLiteral("ops\u2028rm -rf"));
    EXPECT_EQ(settingsText(), before);
    EXPECT_TRUE(rewrites.empty());
    ASSERT_TRUE(settings->error());
    EXPECT_EQ(*settings->error(),
              QStringLiteral("The project's aws profile credential's profile must not hold line breaks or other "
                             "control characters."));
    auto *sentence = settings->group()->findChild<QLabel *>(QStringLiteral("credentialsError"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text(), *settings->error());

    // A list of the wrong shape shows its sentence.
    write(project / ".quorl" / "project.json", "{\"quorl\": {\"credentials\": \"keyhold\"}}\n");
    open();
    EXPECT_EQ(settings->error(), QStringLiteral("The project's agent credentials must be a list."));
}

TEST_F(ProjectCredentialSettingsTest, AChangeAskedWhileTheGroupMovesOnGoesToTheListItWasAskedOn)
{
    write(project / ".quorl" / "project.json",
          "{\"quorl\": {\"credentials\": [{\"kind\": \"aws_profile\", \"profile\": \"dev\"}]}}\n");
    const fs::path quay = makeProject("quay");
    const std::string quayText = "{\"name\": \"Quay\"}\n";
    write(quay / ".quorl" / "project.json", quayText);
    open();

    // The harbour's list still shows while the quay's is read: a press on
    // it changes the harbour's list, never the quay's.
    QObject counting;
    int reads = 0;
    QObject::connect(settings.get(), &ProjectCredentialSettings::readFinished, &counting, [&reads] { ++reads; });
    settings->setProject(quay);
    press(QStringLiteral("Keyhold"));
    ASSERT_TRUE(testing::waitUntil([&] { return reads > 0 && !settings->busy(); }));
    EXPECT_EQ(read(quay / ".quorl" / "project.json"), quayText);
    const std::string harbour = settingsText();
    EXPECT_NE(harbour.find("\"kind\": \"keyhold\""), std::string::npos) << harbour;
    EXPECT_NE(harbour.find("\"profile\": \"dev\""), std::string::npos) << harbour;
    EXPECT_EQ(settings->chosen(), std::nullopt) << "the quay's own list shows";
}

// The group is drawn anew as every read and write lands, the one a press of
// its own asks for and the one each return to the application makes: the
// keyboard stays in it rather than going on to the group below.
TEST_F(ProjectCredentialSettingsTest, TheKeyboardStaysInTheGroupAsItIsDrawnAnew)
{
    open();
    testing::PageInWindow window(*settings);
    ASSERT_TRUE(window.active());
    const auto shownButton = [this](const char *title) -> QPushButton * {
        for (QPushButton *button : settings->group()->findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8(title) && button->isVisible())
                return button;
        return nullptr;
    };
    const auto focusedText = [] {
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        return button ? button->text().toStdString() : std::string("no button");
    };
    QPushButton *onePassword = shownButton("1Password");
    ASSERT_NE(onePassword, nullptr);
    onePassword->setFocus(Qt::TabFocusReason);
    settings->read();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), shownButton("1Password"))
        << "a read moved the focus to " << focusedText();

    QPushButton *keyhold = shownButton("Keyhold");
    ASSERT_NE(keyhold, nullptr);
    keyhold->setFocus(Qt::TabFocusReason);
    testing::keyClick(keyhold, Qt::Key_Space);
    settle();
    ASSERT_EQ(shownButton("Keyhold"), nullptr) << "a listed Keyhold is offered no more";
    EXPECT_TRUE(settings->group()->isAncestorOf(QApplication::focusWidget()))
        << "adding Keyhold moved the focus out of the group, to " << focusedText();
}

TEST_F(ProjectCredentialSettingsTest, AnEnvFilesRowSaysWhatTheLastReadFoundInItsOwnProject)
{
    write(project / ".quorl" / "project.json",
          "{\"quorl\": {\"credentials\": [{\"kind\": \"env_file\", \"path\": \".env\"}]}}\n");
    open();
    const auto status = [this] {
        auto *row = settings->group()->findChild<SettingsRow *>(QStringLiteral("source env_file:.env"));
        if (!row)
            return QStringLiteral("no row");
        const QList<SettingsValue *> values = row->findChildren<SettingsValue *>();
        return values.isEmpty() ? QStringLiteral("no value") : values.front()->text();
    };
    const auto redraw = [this] {
        // A theme change draws the group anew from what it holds.
        QPalette colours = settings->palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::Window).darker(110));
        settings->setPalette(colours);
    };
    const auto reread = [this] {
        QObject counting;
        int reads = 0;
        QObject::connect(settings.get(), &ProjectCredentialSettings::readFinished, &counting, [&reads] { ++reads; });
        settings->read();
        ASSERT_TRUE(testing::waitUntil([&reads] { return reads > 0; }));
    };
    EXPECT_EQ(status(), QStringLiteral(".env"));

    // A redraw shows what the last read found and looks at no file.
    fs::remove(project / ".env");
    redraw();
    EXPECT_EQ(status(), QStringLiteral(".env"));
    reread();
    EXPECT_EQ(status(), QStringLiteral(".env \u00b7 not found"));
    write(project / ".env", "A=1\n");
    reread();
    EXPECT_EQ(status(), QStringLiteral(".env"));

    // While another project's list is on its way the rows are still this
    // project's, and so is the folder their paths are relative to.
    const fs::path quay = makeProject("quay");
    {
        testing::PoolHold pool;
        settings->setProject(quay);
        redraw();
        EXPECT_EQ(status(), QStringLiteral(".env"));
    }
    settle();
    EXPECT_EQ(settings->chosen(), std::nullopt) << "the quay's own list shows";
}

} // namespace
} // namespace quorl
