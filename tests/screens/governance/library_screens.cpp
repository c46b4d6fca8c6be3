#include "core/notification_hub.h"
#include "governance/views/governance_hero.h"
#include "governance/views/governance_paper_card.h"
#include "governance/views/governance_quick_look.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"
#include "support/refused_opening.h"
#include "support/views/view_fixture.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QSettings>
#include <QTemporaryDir>

namespace quorl::testing {

namespace {

// The Patterns page's hero with its audit card above the Principles page's
// without one, each as wide as a page.
QWidget *libraryHeroes()
{
    QVBoxLayout *column = nullptr;
    QWidget *page = canvasPage(column, {24, 12, 24, 12});
    column->setSpacing(18);
    column->addWidget(new GovernanceHero(GovernanceKind::patterns, 12, [] {}, [] {}));
    column->addWidget(new GovernanceHero(GovernanceKind::principles, 1, [] {}, {}));
    column->addStretch(1);
    return page;
}

GovernanceItem libraryCardItem(GovernanceKind kind, std::string name, std::string summary, std::string match,
                               std::vector<std::string> globs, std::vector<std::string> categories)
{
    GovernanceItem item;
    item.kind = kind;
    item.url = "/srv/shop/.quorl/" + std::string(governanceKindRawValue(kind)) + "/card.md";
    item.name = std::move(name);
    item.summary = std::move(summary);
    item.match = std::move(match);
    item.globs = std::move(globs);
    item.categories = std::move(categories);
    return item;
}

// Cards as the page's grid sets them: a linked pattern not yet checked and
// an unpublished one, both warnings, a long title and long texts, one card
// under the pointer, and the compact form of each kind.
QWidget *libraryCards()
{
    QVBoxLayout *column = nullptr;
    QWidget *page = canvasPage(column, {24, 18, 24, 18});
    auto *grid = new QGridLayout;
    const QMargins shadow = GovernancePaperCard::shadowMargins;
    grid->setHorizontalSpacing(14 - shadow.left() - shadow.right());
    grid->setVerticalSpacing(14 - shadow.top() - shadow.bottom());
    const auto P = GovernanceKind::patterns;
    GovernanceItem linked = libraryCardItem(
        P, "Loading states show a skeleton of the page they fill, never a spinner over an empty window",
        "How a view shows that its data is on the way, and what it shows when the data is late, partial or never "
        "comes at all.",
        "Views that load data", {"src/views/**"},
        {"frontend:async-handling", "ops:logging", "frontend:error-handling", "data:validation", "data:caching"});
    linked.registryID = "p1";
    linked.version = 12;
    GovernanceItem items[] = {
        libraryCardItem(P, "Errors carry a reason", "Every failure that reaches the person says what went wrong.",
                        "HTTP handlers and form submissions", {"src/api/**"},
                        {"backend:api-design", "data:validation"}),
        linked,
        libraryCardItem(P, "Retry with backoff", "", "", {"src/net/**", "src/jobs/**", "src/sync/**"}, {}),
        libraryCardItem(GovernanceKind::principles, "Plain words first",
                        "Say it the way a colleague would across the desk.", "Every text a person reads", {},
                        {"frontend:ui-conventions"}),
        libraryCardItem(GovernanceKind::principles, "One owner per file",
                        "Each file has one module that writes it.",
                        "Every module that writes files in the project, the importer, the exporter and each "
                        "background job",
                        {}, {}),
        libraryCardItem(GovernanceKind::principles, "Tests read as tables", "Cases that differ only in data are rows.",
                        "Test files", {"tests/**"}, {"quality:unit-testing"}),
    };
    std::vector<GovernancePaperCard *> cards;
    for (int index = 0; index < int(std::size(items)); ++index) {
        auto *card = new GovernancePaperCard(items[index], nullptr, false, {});
        grid->addWidget(card, index / 3, index % 3, Qt::AlignTop);
        cards.push_back(card);
    }
    auto *compactPattern = new GovernancePaperCard(items[0], nullptr, true, {});
    auto *compactPrinciple = new GovernancePaperCard(items[3], nullptr, true, {});
    grid->addWidget(compactPattern, 2, 0, Qt::AlignTop);
    grid->addWidget(compactPrinciple, 2, 1, Qt::AlignTop);
    for (int index = 0; index < 3; ++index)
        grid->setColumnStretch(index, 1);
    column->addLayout(grid);
    column->addStretch(1);
    // The third card as the pointer rests on it: lifted, its shadow deeper.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(cards[2], &enter);
    return page;
}

// A browser the scene never opens.
class LibraryScreenBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// The quick look as the page frames it, over a project of its own and a
// registry library that was never asked for copies, so a pattern stands
// as never published.
class LibraryQuickLookScene final : public QWidget {
public:
    LibraryQuickLookScene(ViewFixture &fixture, const GovernanceItem &item, bool previous, bool next)
        : m_defaults(m_folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
          m_secrets(std::filesystem::path(m_folder.path().toStdString()) / "sign-in.json")
    {
        auto account = std::make_unique<RegistryAccount>(
            std::nullopt, RegistryAccount::Services{fixture.clock, m_browser, m_secrets, &m_defaults, {}, {}, 0});
        m_library = std::make_unique<RegistryLibrary>(
            std::move(account),
            RegistryLibrary::Services{fixture.clock, std::filesystem::path(m_folder.path().toStdString()) / "journal"});
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QuorlTheme::canvas.in(colours));
        setPalette(colours);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        GovernanceQuickLook::Actions actions{[] {}, [] {}, {}, {}};
        if (previous)
            actions.previous = [] {};
        if (next)
            actions.next = [] {};
        m_quickLook = new GovernanceQuickLook(m_folder.path().toStdString(), item, std::move(actions),
                                              {m_hub, fixture.clock, *m_library, {}, nullptr});
        column->addWidget(m_quickLook);
    }

    // The quick look and its watcher go before the hub and library they use.
    ~LibraryQuickLookScene() override { delete m_quickLook; }

private:
    QTemporaryDir m_folder;
    QSettings m_defaults;
    OwnerFileSecretStore m_secrets;
    LibraryScreenBrowser m_browser;
    NotificationHub m_hub;
    std::unique_ptr<RegistryLibrary> m_library;
    GovernanceQuickLook *m_quickLook = nullptr;
};

GovernanceItem libraryQuickLookItem()
{
    GovernanceItem item = libraryCardItem(GovernanceKind::patterns, "Errors carry a reason",
                                          "Every failure that reaches the person says what went wrong and what to "
                                          "do next.",
                                          "HTTP handlers and form submissions", {"src/api/**"},
                                          {"backend:api-design", "data:validation"});
    item.version = 3;
    item.content = "## Why\n\nA bare \"Something went wrong\" leaves the person stuck. Name the cause and the "
                   "next step.\n\n## How\n\n- Return a `reason` with every 4xx and 5xx response.\n- Show it under "
                   "the field or in the banner that started the request.\n";
    return item;
}

} // namespace

void addLibraryScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("library"), QStringLiteral("heroes"), {980, 330},
                 [](ViewFixture &) { return libraryHeroes(); }});
    catalog.add({QStringLiteral("library"), QStringLiteral("cards"), {1000, 500},
                 [](ViewFixture &) { return libraryCards(); }});
    catalog.add({QStringLiteral("library"), QStringLiteral("quick-look"), {960, 600}, [](ViewFixture &fixture) {
                     return new LibraryQuickLookScene(fixture, libraryQuickLookItem(), true, false);
                 }});
    catalog.add({QStringLiteral("library"), QStringLiteral("quick-look-empty-principle"), {760, 420},
                 [](ViewFixture &fixture) {
                     GovernanceItem item = libraryCardItem(GovernanceKind::principles, "Say it once", "",
                                                           "Every text a person reads", {}, {});
                     return new LibraryQuickLookScene(fixture, item, false, false);
                 }});
    addLibraryPageScreens(catalog);
}

} // namespace quorl::testing
