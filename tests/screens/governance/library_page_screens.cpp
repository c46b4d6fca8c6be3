#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "lifecycle/pages/governance/governance_view.h"
#include "lifecycle/pages/governance/governance_view_parts.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "screens/canvas_page.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/manual_clock.h"
#include "support/views/view_fixture.h"

#include <QSettings>
#include <QTemporaryDir>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

class LibraryPageScreenBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &, DesktopOpenFailed) override {}
    void alert(const BrowserOpenFailure &) override {}
};

// What a library page of a scene stands on: a project of its own, a
// registry library nobody is signed in to (so nothing is ever asked of a
// registry) and the recorder of library changes; owned by the scene.
class LibraryScreenPage final : public QWidget {
public:
    LibraryScreenPage(ViewFixture &fixture, GovernanceKind kind,
                      const std::vector<std::pair<std::string, std::string>> &files, GovernanceView::Lister lister = {},
                      std::string look = {})
        : m_defaults(m_folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
          m_secrets(folder() / "sign-in.json"), m_updates(fixture.app.hub)
    {
        const fs::path project = folder() / "shop";
        fs::create_directories(project / ".quorl/patterns");
        fs::create_directories(project / "docs");
        for (const auto &[path, text] : files)
            writeFileAtomically(project / path, text);
        auto account = std::make_unique<RegistryAccount>(
            RegistryConfiguration{"127.0.0.1", "client", "audience", "https://127.0.0.1:9",
                                  "http://localhost:3000/callback", std::nullopt},
            RegistryAccount::Services{m_clock, m_browser, m_secrets, &m_defaults, RegistryHTTP(), "https://127.0.0.1:9",
                                      0});
        m_registry = std::make_unique<RegistryLibrary>(std::move(account),
                                                       RegistryLibrary::Services{m_clock, folder() / "journal"});
        AppModel &root = fixture.root();
        AppModel *session = openSceneSession(root, project);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *view = new GovernanceView(session ? *session : root, project, kind, [] {},
                                        {fixture.app.hub, m_clock, *m_registry, m_updates, nullptr, nullptr,
                                         std::move(lister)});
        column->addWidget(view);
        if (look.empty())
            return;
        // The named document opens in the quick look once it is listed.
        connect(view, &GovernanceView::redrawn, this, [view, look, opened = false]() mutable {
            if (opened || !view->listing())
                return;
            for (const GovernanceItem &item : view->listing()->items)
                if (item.name == look) {
                    opened = true;
                    view->select(item);
                    return;
                }
        });
    }

private:
    fs::path folder() const { return fs::weakly_canonical(fs::path(m_folder.path().toStdString())); }

    QTemporaryDir m_folder;
    QSettings m_defaults;
    ManualClock m_clock;
    LibraryPageScreenBrowser m_browser;
    OwnerFileSecretStore m_secrets;
    GovernanceUpdates m_updates;
    std::unique_ptr<RegistryLibrary> m_registry;
};

std::string libraryPageScreenFile(const std::string &name, const std::string &summary, const std::string &extra = {})
{
    return "---\nname: " + name + "\ndescription: " + summary + "\n" + extra + "---\n\nWhat " + name + " asks.\n";
}

std::vector<std::pair<std::string, std::string>> libraryPageScreenPatterns()
{
    return {
        {".quorl/patterns/errors.md", libraryPageScreenFile("Errors", "One sentence per failure, shown where it happened.",
                                                       "match: Code that reports failures.\nglobs:\n  - src/**\n")},
        {".quorl/patterns/money.md", libraryPageScreenFile("Money in cents", "Whole cents everywhere; round once.")},
        {".quorl/patterns/forms.md", libraryPageScreenFile("Form fields", "Labels above fields, errors below them.",
                                                      "globs:\n  - web/forms/**\n  - web/ui/**\n")},
        {".quorl/patterns/loading.md", libraryPageScreenFile("Loading states", "Every view that waits says so.")},
    };
}

QWidget *libraryPageChipsScene()
{
    using S = PatternSyncState;
    QVBoxLayout *column = nullptr;
    QWidget *page = canvasPage(column, {24, 16, 24, 16});
    column->setSpacing(18);
    const Date checked = Date(std::chrono::milliseconds(1'766'222'400'000));
    column->addWidget(new GovernanceSyncRow(GovernanceSyncSummary::of({S::conflict, S::conflict, S::update, S::modified,
                                                                       S::local, S::local, S::local}),
                                            S::update, checked, [](S) {}));
    column->addWidget(new GovernanceSyncRow(GovernanceSyncSummary::of({S::local}), std::nullopt, std::nullopt, [](S) {}));
    column->addWidget(
        new GovernanceSyncRow(GovernanceSyncSummary::of({S::synced, S::synced, S::synced}), std::nullopt, checked,
                              [](S) {}));
    column->addStretch(1);
    return page;
}

} // namespace

void addLibraryPageScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("library");
    catalog.add({area, QStringLiteral("patterns-page"), {1100, 760}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(fixture, GovernanceKind::patterns, libraryPageScreenPatterns());
                 }});
    catalog.add({area, QStringLiteral("patterns-quick-look"), {1100, 760}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(fixture, GovernanceKind::patterns, libraryPageScreenPatterns(), {},
                                                  "Form fields");
                 }});
    catalog.add({area, QStringLiteral("patterns-starting"), {1100, 760}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(fixture, GovernanceKind::patterns, {});
                 }});
    catalog.add({area, QStringLiteral("principles-grouped"), {1100, 860}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(
                         fixture, GovernanceKind::principles,
                         {{"docs/plain.md", libraryPageScreenFile("Plain words", "Say it the way a person would.")},
                          {"docs/ui/calm.md", libraryPageScreenFile("Calm screens", "Nothing moves unless asked.")},
                          {"docs/ui/keys.md", libraryPageScreenFile("Keys first", "Every action has a key.")},
                          {"docs/data/keep.md", libraryPageScreenFile("Keep what is typed", "Nothing typed is lost.")},
                          {"docs/broken.md", "---\nname: [unclosed\n---\nBody.\n"}});
                 }});
    catalog.add({area, QStringLiteral("principles-empty"), {1100, 700}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(fixture, GovernanceKind::principles, {});
                 }});
    catalog.add({area, QStringLiteral("listing-failed"), {1100, 700}, [](ViewFixture &fixture) -> QWidget * {
                     return new LibraryScreenPage(fixture, GovernanceKind::patterns, {},
                                                  [](fs::path, GovernanceKind) -> QCoro::Task<GovernanceListing> {
                                                      throw QuorlError("The folder .quorl/patterns could not be read: "
                                                                       "permission denied.");
                                                      co_return GovernanceListing{};
                                                  });
                 }});
    catalog.add({area, QStringLiteral("sync-summary"), {900, 200}, [](ViewFixture &) { return libraryPageChipsScene(); }});
}

} // namespace quorl::testing
