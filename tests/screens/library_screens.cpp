#include "governance/views/governance_hero.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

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

} // namespace

void addLibraryScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("library"), QStringLiteral("heroes"), {980, 330},
                 [](ViewFixture &) { return libraryHeroes(); }});
    addLibraryPageScreens(catalog);
}

} // namespace quorl::testing
