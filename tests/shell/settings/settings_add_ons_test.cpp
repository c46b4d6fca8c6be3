#include "app/app_model_fixture.h"
#include "app/app_settings.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/processes/background_work.h"
#include "shell/settings/settings_add_ons.h"
#include "workspace_kit/settings_layout.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class SettingsAddOnsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        root->shutdown();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    static AddOnState installed(std::optional<std::string> version, std::vector<std::string> schemes = {})
    {
        AddOnState state;
        state.appURL = "/usr/share/applications/addon.desktop";
        state.executable = "/usr/bin/addon";
        state.version = std::move(version);
        state.schemes = std::move(schemes);
        return state;
    }

    static std::vector<QString> values(const SettingsAddOns &section)
    {
        std::vector<QString> texts;
        for (SettingsValue *value : section.findChildren<SettingsValue *>())
            texts.push_back(value->text());
        return texts;
    }

    std::unique_ptr<AppModel> root;
    std::vector<QUrl> links;
    std::vector<std::string> opened;
    SettingsAddOns::Services services{[this](const QUrl &link) { links.push_back(link); },
                                      [this](const AddOnState &state) { opened.push_back(state.executable->string()); }};
};

TEST_F(SettingsAddOnsTest, NeitherInstalledOffersOnlyTheirDownloads)
{
    SettingsAddOns section(*root, services);
    EXPECT_EQ(section.rowLabels(), (std::vector<QString>{QStringLiteral("Keyhold"), QStringLiteral("Dictel")}));
    EXPECT_EQ(values(section), (std::vector<QString>{QStringLiteral("Not installed"), QStringLiteral("Not installed")}));
    ASSERT_NE(section.control(QStringLiteral("Keyhold Download")), nullptr);
    EXPECT_EQ(section.control(QStringLiteral("Keyhold Open")), nullptr);
    section.control(QStringLiteral("Dictel Download"))->click();
    EXPECT_EQ(links, std::vector<QUrl>{QUrl(QString::fromStdString(AddOn::dictel().downloadURL))});
}

TEST_F(SettingsAddOnsTest, InstalledAddOnsShowTheirVersionTheirRowsAndOpen)
{
    struct Case {
        const char *name;
        AddOnState keyhold;
        AddOnState dictel;
        std::vector<QString> rows;
        bool recordingRow;
    };
    const std::vector<Case> cases{
        {"Keyhold 1.2, Dictel with its scheme", installed(std::string("1.2")), installed(std::nullopt, {"dictel"}),
         {QStringLiteral("Keyhold"), QStringLiteral("This project"), QStringLiteral("Dictel"),
          QStringLiteral("Dictate with Dictel")},
         false},
        {"Dictel without its scheme", AddOnState::absent(), installed(std::string("0.9"), {"https"}),
         {QStringLiteral("Keyhold"), QStringLiteral("Dictel"), QStringLiteral("Dictate with Dictel"),
          QStringLiteral("Recording")},
         true},
    };
    for (const Case &c : cases) {
        root->shared().setAddOns({{AddOn::ID::keyhold, c.keyhold}, {AddOn::ID::dictel, c.dictel}});
        SettingsAddOns section(*root, services);
        EXPECT_EQ(section.rowLabels(), c.rows) << c.name;
        const std::vector<QString> shown = values(section);
        const bool recording = std::find(shown.begin(), shown.end(),
                                         QStringLiteral("This Dictel does not take dictel://record; update it. Dictation "
                                                        "is unavailable until then."))
                               != shown.end();
        EXPECT_EQ(recording, c.recordingRow) << c.name;
        ASSERT_NE(section.control(QStringLiteral("Use Dictel")), nullptr) << c.name;
        EXPECT_TRUE(section.control(QStringLiteral("Use Dictel"))->isChecked());
        EXPECT_TRUE(section.control(QStringLiteral("Use Dictel"))->isEnabled());
    }
    root->shared().setAddOns({{AddOn::ID::keyhold, installed(std::string("1.2"))}});
    SettingsAddOns section(*root, services);
    EXPECT_EQ(values(section).front(), QStringLiteral("Installed 1.2"));
    EXPECT_EQ(values(section)[1], QStringLiteral("No project open")) << "the root model has no project";
    EXPECT_EQ(section.control(QStringLiteral("Authorise in Keyhold")), nullptr);
    section.control(QStringLiteral("Keyhold Open"))->click();
    EXPECT_EQ(opened, std::vector<std::string>{"/usr/bin/addon"});

    section.control(QStringLiteral("Use Dictel"));
    root->shared().setAddOns({{AddOn::ID::dictel, installed(std::nullopt, {"dictel"})}});
    SettingsAddOns dictel(*root, services);
    dictel.control(QStringLiteral("Use Dictel"))->click();
    EXPECT_FALSE(root->settings().useDictelForDictation);
}

TEST_F(SettingsAddOnsTest, TheAuthorisationLineFollowsKeyholdsFolders)
{
    using Folders = SettingsAddOns::Folders;
    struct Case {
        const char *name;
        std::optional<fs::path> project;
        Folders folders;
        const char *line;
        bool button;
    };
    const std::vector<Case> cases{
        {"no project", std::nullopt, std::vector<std::string>{"/work"}, "No project open", false},
        {"no folders file", fs::path("/work/app"), std::nullopt,
         "Keyhold has no authorised folders on this computer yet", true},
        {"no folders", fs::path("/work/app"), std::vector<std::string>{},
         "app is not an authorised folder; agents here get no credentials", true},
        {"the folder itself", fs::path("/work/app"), std::vector<std::string>{"/work/app"}, "Authorised: app", false},
        {"inside a folder", fs::path("/work/app"), std::vector<std::string>{"/work"}, "Authorised: app", false},
        {"inside, trailing slash", fs::path("/work/app"), std::vector<std::string>{"/work/"}, "Authorised: app", false},
        {"only the same letters", fs::path("/work/application"), std::vector<std::string>{"/work/app"},
         "application is not an authorised folder; agents here get no credentials", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SettingsAddOns::authorisationLine(c.project, c.folders), QString::fromLatin1(c.line)) << c.name;
        EXPECT_EQ(SettingsAddOns::offersAuthorise(c.project, c.folders), c.button) << c.name;
    }
    EXPECT_EQ(SettingsAddOns::keyholdFoldersFile({}, "/home/ann"), fs::path("/home/ann/.local/share/Keyhold/folders.json"));
    EXPECT_EQ(SettingsAddOns::keyholdFoldersFile({{"XDG_DATA_HOME", "/data"}}, "/home/ann"),
              fs::path("/data/Keyhold/folders.json"));
}

// Keyhold's folder list is Keyhold's file, read on a worker each time the
// section shows; a pipe in its place has no writer, and a read that waited
// for one would hold the worker for good, and the end of the program with it.
TEST_F(SettingsAddOnsTest, AFolderListThatIsAPipeIsNotWaitedOn)
{
    const fs::path file = SettingsAddOns::keyholdFoldersFile(root->services().environment, root->services().home);
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    SettingsAddOns section(*root, services);
    section.show();
    const bool ended = waitForBackgroundThreads(std::chrono::seconds(20));
    if (!ended)
        // A writer that comes and goes lets a waiting read end.
        ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace quorl
