#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_refusal.h"
#include "app/agents/claude_sign_in.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "platform/theme/appearance.h"
#include "platform/theme/system_colour_scheme.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_controls.h"
#include "screens/screen_catalog.h"
#include "shell/settings/native_settings_view.h"
#include "shell/settings/settings_sections.h"
#include "shell/settings/update_controller.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/views/view_fixture.h"
#include "workspace_kit/settings_layout.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// The scheme the scene is drawn in, so the appearance the General section
// is given keeps the palette the harness set.
class SettingsScreenScheme final : public SystemColourScheme {
public:
    ColourScheme scheme() const override
    {
        return QApplication::palette().color(QPalette::Window).lightness() < 128 ? ColourScheme::dark
                                                                                 : ColourScheme::light;
    }
};

// A browser the scenes never open.
class SettingsScreenBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// What the window's sections are given in a scene, owned by the window.
class SettingsScreenServices final : public QObject {
public:
    SettingsScreenServices(QObject *parent, bool usingTestRegistry)
        : QObject(parent), defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
          appearance(defaults, scheme), secrets(std::filesystem::path(folder.path().toStdString()) / "sign-in.json")
    {
        updates.start({});
        defaults.setValue(QStringLiteral("registry.useTest"), usingTestRegistry);
        RegistryConfiguration configuration;
        configuration.apiURL = "https://registry.quorl.app/api";
        configuration.testAPIURL = "https://test.registry.quorl.app/api";
        auto account = std::make_unique<RegistryAccount>(
            configuration, RegistryAccount::Services{clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000});
        library = std::make_unique<RegistryLibrary>(
            std::move(account),
            RegistryLibrary::Services{clock, std::filesystem::path(folder.path().toStdString()) / "journal"});
    }

    QTemporaryDir folder;
    QSettings defaults;
    SettingsScreenScheme scheme;
    Appearance appearance;
    testing::ManualClock clock;
    // The shipped checker, which says this build does not update itself.
    UpdateController updates{std::make_unique<UnavailableSoftwareUpdater>(), clock, "updates.quorl.app"};
    SettingsScreenBrowser browser;
    OwnerFileSecretStore secrets;
    std::unique_ptr<RegistryLibrary> library;
};

QWidget *settingsWindow(ViewFixture &fixture, SettingsSection section, bool registryHasTestAPI = false,
                        bool usingTestRegistry = false)
{
    AppModel &root = fixture.root();
    auto *holder = new QObject;
    auto *services = new SettingsScreenServices(holder, usingTestRegistry);
    NativeSettingsView::Services view;
    view.registryHasTestAPI = registryHasTestAPI;
    view.makeSection = [&root, services](SettingsSection shown, QWidget *parent) {
        SettingsSectionServices sections;
        sections.appearance = &services->appearance;
        sections.updates = &services->updates;
        sections.registryLibrary = [services] { return services->library.get(); };
        return makeSettingsSection(shown, root, sections, parent);
    };
    auto *window = new NativeSettingsView(root, std::move(view));
    holder->setParent(window);
    window->select(section);
    return window;
}

} // namespace

void addSettingsScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("settings");
    const QSize size = NativeSettingsView::defaultWindowSize;
    for (SettingsSection section : SettingsSections::all())
        catalog.add({area, QString::fromStdString(SettingsSections::rawValue(section)), size,
                     [section](ViewFixture &fixture) {
                         return settingsWindow(fixture, section, section == SettingsSection::debug);
                     }});
    catalog.add({area, QStringLiteral("accounts-refused-slot"), size, [](ViewFixture &fixture) {
                     AppShared &shared = fixture.root().shared();
                     ClaudeAccountState primary;
                     primary.status = ClaudeAccountState::Status::signedIn;
                     primary.email = "ann@example.com";
                     primary.plan = "Max";
                     shared.setClaudeAccount(primary);
                     shared.setClaudeAccounts(ClaudeAccountsFile(
                         {ClaudeAccountSlot::primary, {"account-2", fixture.now + std::chrono::hours(3)},
                          {"account-3", std::nullopt}},
                         {{"c1", "account-2"}, {"c2", "account-2"}}));
                     shared.setClaudeSignIns({{"account-2", ClaudeSignIn{"bo@example.com \u00b7 Pro", "", std::nullopt}},
                                              {"account-3", ClaudeSignIn{"Not signed in", "", std::nullopt}}});
                     shared.setClaudeRefusals(
                         {{"account-2", ClaudeRefusal{std::string("bo@example.com"),
                                                      "You've hit your usage limit.", fixture.now}}});
                     return settingsWindow(fixture, SettingsSection::accounts);
                 }});
    catalog.add({area, QStringLiteral("addOns-installed"), size, [](ViewFixture &fixture) {
                     AddOnState keyhold;
                     keyhold.appURL = "/usr/share/applications/dev.keyhold.Keyhold.desktop";
                     keyhold.version = "1.2";
                     AddOnState dictel;
                     dictel.appURL = "/usr/share/applications/dev.dictel.Dictel.desktop";
                     dictel.version = "0.9";
                     fixture.root().shared().setAddOns({{AddOn::ID::keyhold, keyhold}, {AddOn::ID::dictel, dictel}});
                     return settingsWindow(fixture, SettingsSection::addOns);
                 }});
    // The registry group alone, while the test registry is in use.
    catalog.add({area, QStringLiteral("registry-controls-test"), QSize(620, 160), [](ViewFixture &) {
                     auto *page = new QWidget;
                     auto *services = new SettingsScreenServices(page, true);
                     auto *column = new QVBoxLayout(page);
                     column->setContentsMargins(24, 20, 24, 20);
                     auto *group = new SettingsGroup(QStringLiteral("Quorl registry"),
                                                     QStringLiteral("Your account on the pattern registry, for saving "
                                                                    "patterns and reusing them across projects."),
                                                     std::nullopt, page);
                     group->addRow(new RegistryAccountControls(*services->library, group));
                     column->addWidget(group);
                     column->addStretch(1);
                     return page;
                 }});
    // The smallest window the settings allow.
    catalog.add({area, QStringLiteral("agents-smallest"), NativeSettingsView::minimumWindowSize,
                 [](ViewFixture &fixture) { return settingsWindow(fixture, SettingsSection::agents); }});
    catalog.add({area, QStringLiteral("general-with-issue"), size, [](ViewFixture &fixture) {
                     fixture.root().shared().setSettingsIssue(
                         std::string("Settings could not be saved: No space left on device."));
                     return settingsWindow(fixture, SettingsSection::general);
                 }});
}

} // namespace quorl::testing
