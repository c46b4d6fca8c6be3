#include "app/app_model_fixture.h"
#include "app/app_settings.h"
#include "app/model/app_model.h"
#include "platform/theme/appearance.h"
#include "platform/theme/system_colour_scheme.h"
#include "shell/settings/appearance_choice.h"
#include "shell/settings/native_settings_view.h"
#include "shell/settings/settings_general.h"
#include "shell/settings/settings_sections.h"
#include "shell/settings/settings_switch.h"
#include "shell/tray/project_panel_controller.h"
#include "widgets/style/assistive_roles.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class SettingsGeneralScheme final : public SystemColourScheme {
public:
    ColourScheme scheme() const override { return ColourScheme::light; }
};

class SettingsGeneralTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        root->shutdown();
        settle();
        QApplication::setPalette(before);
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    fs::path settingsFile() const { return state / "settings.json"; }

    std::unique_ptr<AppModel> root;
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    SettingsGeneralScheme system;
    const QPalette before = QApplication::palette();
};

TEST_F(SettingsGeneralTest, WithoutASettingsFileShowsTheDefaultsWithThePanelsPickersOff)
{
    SettingsGeneral general(*root, nullptr, {QStringLiteral("DP-1")}, {});
    EXPECT_TRUE(general.notifySwitch()->isChecked());
    EXPECT_TRUE(general.menuBarSwitch()->isChecked());
    EXPECT_FALSE(general.panelSwitch()->isChecked());
    EXPECT_EQ(general.positionPicker()->currentText(), QStringLiteral("Top right"));
    EXPECT_EQ(general.displayPicker()->currentText(), QStringLiteral("Main display"));
    EXPECT_FALSE(general.positionPicker()->isEnabled());
    EXPECT_FALSE(general.displayPicker()->isEnabled());
    std::vector<QString> positions;
    for (int index = 0; index < general.positionPicker()->count(); ++index)
        positions.push_back(general.positionPicker()->itemText(index));
    EXPECT_EQ(positions, (std::vector<QString>{QStringLiteral("Top left"), QStringLiteral("Top middle"),
                                               QStringLiteral("Top right"), QStringLiteral("Bottom left"),
                                               QStringLiteral("Bottom middle"), QStringLiteral("Bottom right")}));
    EXPECT_EQ(general.notifySwitch()->accessibleName(), QStringLiteral("Notify"));
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(SettingsGeneralTest, SaysWhatTheDesktopDoesInItsOwnWords)
{
    SettingsGeneral general(*root, nullptr, {}, {});
    QStringList said;
    for (const QLabel *label : general.findChildren<QLabel *>())
        said << label->text();
    EXPECT_TRUE(said.contains(QStringLiteral("When a conversation asks you something or finishes while Quorl is not "
                                             "in front: a notification, its window asks for your attention, and a "
                                             "list in the tray.")))
        << said.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Show in the tray")));
    EXPECT_EQ(general.menuBarSwitch()->accessibleName(), QStringLiteral("Tray"));
    for (const char *mac : {"menu bar", "bounce", "Dock"})
        EXPECT_FALSE(said.join(QStringLiteral(" ")).contains(QString::fromLatin1(mac))) << mac;
}

TEST(AppearanceThumbnail, DrawsTheWindowsButtonsInTheTitleBarsOwnGreys)
{
    QImage drawn(68, 46, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        AppearanceOption::drawThumbnail(painter, QRectF(0, 0, 68, 46), QStringLiteral("light"));
    }
    // Across the mini window's title bar nothing is coloured: the buttons
    // are the bar's own greys, not red, yellow and green circles.
    const int bar = 12 + 6;
    bool buttons = false;
    const QColor barGrey = drawn.pixelColor(20, bar);
    for (int x = 16; x < 68; ++x) {
        const QColor pixel = drawn.pixelColor(x, bar);
        EXPECT_LE(std::max({pixel.red(), pixel.green(), pixel.blue()}) - std::min({pixel.red(), pixel.green(), pixel.blue()}),
                  2)
            << x;
        buttons = buttons || pixel != barGrey;
    }
    EXPECT_TRUE(buttons) << "the window still shows its buttons";
}

TEST_F(SettingsGeneralTest, EachChangeIsSavedAtOnceAndAnUnchangedChoiceWritesNothing)
{
    SettingsGeneral general(*root, nullptr, {QStringLiteral("DP-1"), QStringLiteral("HDMI-1")}, {});
    // The picker entry already chosen writes nothing.
    general.displayPicker()->activated(0);
    general.positionPicker()->activated(2);
    EXPECT_FALSE(fs::exists(settingsFile()));

    general.panelSwitch()->click();
    settle();
    EXPECT_TRUE(root->settings().showProjectPanel);
    EXPECT_TRUE(general.positionPicker()->isEnabled());
    EXPECT_TRUE(general.displayPicker()->isEnabled());
    ASSERT_TRUE(fs::exists(settingsFile()));
    EXPECT_TRUE(AppSettings::read(state).showProjectPanel);

    general.displayPicker()->activated(2);
    general.positionPicker()->activated(4);
    settle();
    EXPECT_EQ(root->settings().projectPanelDisplay, std::optional<std::string>("HDMI-1"));
    EXPECT_EQ(root->settings().projectPanelPosition, ProjectPanelPosition::bottomMiddle);
    EXPECT_EQ(AppSettings::read(state).projectPanelDisplay, std::optional<std::string>("HDMI-1"));
    general.displayPicker()->activated(0);
    settle();
    EXPECT_EQ(root->settings().projectPanelDisplay, std::nullopt);
    EXPECT_EQ(read(settingsFile()).find("projectPanelDisplay"), std::string::npos) << "the main display is no entry";

    general.notifySwitch()->click();
    general.menuBarSwitch()->click();
    settle();
    EXPECT_FALSE(root->settings().notifyWhenNeeded);
    EXPECT_FALSE(root->settings().showInMenuBar);
    EXPECT_FALSE(AppSettings::read(state).notifyWhenNeeded);
    EXPECT_FALSE(AppSettings::read(state).showInMenuBar);
}

TEST_F(SettingsGeneralTest, TheDisplayPickerOffersTheScreensAndKeepsAStoredOneThatIsAway)
{
    using Entry = SettingsGeneral::DisplayEntry;
    struct Case {
        const char *name;
        QStringList displays;
        std::optional<std::string> stored;
        std::vector<Entry> entries;
    };
    const Entry main{QStringLiteral("Main display"), std::nullopt};
    const std::vector<Case> cases{
        {"no screens named", {}, std::nullopt, {main}},
        {"two screens", {QStringLiteral("DP-1"), QStringLiteral("DP-1 2")}, std::string("DP-1 2"),
         {main, {QStringLiteral("DP-1"), "DP-1"}, {QStringLiteral("DP-1 2"), "DP-1 2"}}},
        {"stored screen away", {QStringLiteral("DP-1")}, std::string("HDMI-1"),
         {main, {QStringLiteral("DP-1"), "DP-1"}, {QStringLiteral("HDMI-1 (not connected)"), "HDMI-1"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsGeneral::displayEntries(c.displays, c.stored), c.entries) << c.name;
    EXPECT_EQ(projectPanelDisplayNames({QStringLiteral("DP-1"), QStringLiteral("DP-1")}),
              (QStringList{QStringLiteral("DP-1"), QStringLiteral("DP-1 2")}));

    AppSettings settings = root->settings();
    settings.showProjectPanel = true;
    settings.projectPanelDisplay = "HDMI-1";
    root->setSettings(settings);
    SettingsGeneral general(*root, nullptr, {QStringLiteral("DP-1")}, {});
    EXPECT_EQ(general.displayPicker()->currentText(), QStringLiteral("HDMI-1 (not connected)"));
    general.setDisplays({QStringLiteral("DP-1"), QStringLiteral("HDMI-1")});
    EXPECT_EQ(general.displayPicker()->currentText(), QStringLiteral("HDMI-1"));
    EXPECT_EQ(general.displayPicker()->count(), 3);
}

TEST_F(SettingsGeneralTest, TheDesktopsLimitsAreSaidBesideTheirRows)
{
    for (bool limited : {false, true}) {
        SettingsGeneral general(*root, nullptr, {}, {!limited, limited});
        std::vector<QString> remarks;
        for (QLabel *label : general.findChildren<QLabel *>(QStringLiteral("generalRemark")))
            remarks.push_back(label->text());
        if (limited)
            EXPECT_EQ(remarks, (std::vector<QString>{QStringLiteral("This desktop shows no tray icons."),
                                                     QStringLiteral("Under Wayland the desktop places the panel.")}));
        else
            EXPECT_TRUE(remarks.empty());
    }
}

TEST_F(SettingsGeneralTest, ChoosingAnAppearanceSwitchesItAndRecoloursTheOpenWindow)
{
    announceWindowsAsFrames();
    Appearance appearance(defaults, system);
    SettingsSectionServices services;
    services.appearance = &appearance;
    NativeSettingsView window(*root, {false, [&](SettingsSection section, QWidget *parent) {
                                          return makeSettingsSection(section, *root, services, parent);
                                      }});
    window.resize(860, 620);
    window.show();
    settle();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window) << "a frame, not a filler";
    auto *choice = window.findChild<AppearanceChoice *>();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->options().size(), 3u);
    const auto selected = [&] {
        std::vector<QString> titles;
        for (AppearanceOption *option : choice->options())
            if (option->selected())
                titles.push_back(option->text());
        return titles;
    };
    EXPECT_EQ(selected(), std::vector<QString>{QStringLiteral("Auto")}) << "nothing stored means Auto";
    const auto sample = [&] { return window.grab().toImage().pixelColor(window.width() - 40, window.height() - 20); };
    const QColor automatic = sample();

    struct Case {
        int option;
        const char *stored;
        ColourScheme scheme;
    };
    for (const Case &c : std::vector<Case>{{1, "dark", ColourScheme::dark},
                                           {0, "light", ColourScheme::light},
                                           {1, "dark", ColourScheme::dark},
                                           {2, "system", ColourScheme::light}}) {
        choice->options()[std::size_t(c.option)]->click();
        settle();
        EXPECT_EQ(defaults.value(QStringLiteral("nativeAppearance")).toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(appearance.scheme(), c.scheme) << c.stored;
        EXPECT_EQ(selected(), std::vector<QString>{choice->options()[std::size_t(c.option)]->text()});
        // A screen reader hears the options as radio buttons, the chosen one checked.
        for (AppearanceOption *option : choice->options()) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(option);
            EXPECT_EQ(read->role(), QAccessible::RadioButton) << option->text().toStdString();
            EXPECT_EQ(bool(read->state().checked), option->selected()) << option->text().toStdString();
        }
        const QColor now = sample();
        if (c.scheme == ColourScheme::dark)
            EXPECT_NE(now, automatic) << "the open window is dark now";
        else
            EXPECT_EQ(now, automatic) << c.stored;
    }
    // A value written by hand selects nothing.
    appearance.setChoice(QStringLiteral("sepia"));
    EXPECT_TRUE(selected().empty());
}

} // namespace
} // namespace quorl
