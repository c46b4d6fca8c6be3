#include "migration/views/migration_assistant_window.h"
#include "screens/screen_catalog.h"

namespace quorl::testing {

namespace {


Quorl2Migration::Story migrationStory(const std::string &slug, bool done, bool started = false)
{
    Quorl2Migration::Story story;
    story.slug = slug;
    story.title = slug;
    story.done = done;
    story.started = started;
    return story;
}

Quorl2Migration::Survey migrationSurvey()
{
    Quorl2Migration::Survey survey;
    survey.project = "/home/ann/harbour";
    survey.folder = "stories";
    survey.stories = {migrationStory("basket", false), migrationStory("pay-by-card", false, true),
                      migrationStory("receipt", true), migrationStory("search", false)};
    Quorl2Migration::Epic checkout;
    checkout.slug = "checkout";
    checkout.title = "Checkout";
    Quorl2Migration::Epic old;
    old.slug = "accounts";
    old.title = "Accounts";
    old.done = true;
    survey.epics = {checkout, old};
    survey.attachments = {"/home/ann/harbour/stories/attachments/flow.png",
                          "/home/ann/harbour/stories/attachments/receipt.pdf"};
    return survey;
}

QWidget *migrationView(const MigrationAssistantState &state)
{
    auto *view = new MigrationAssistantView({});
    view->present(state);
    return view;
}

MigrationAssistantState migrationState()
{
    MigrationAssistantState state;
    state.projectLine = QStringLiteral("Harbour site · ~/harbour");
    state.checked = true;
    state.canMigrate = true;
    return state;
}

} // namespace

void addMigrationScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("migration");
    const QSize size = MigrationAssistantWindow::defaultWindowSize;
    catalog.add({area, QStringLiteral("survey-before-you-start"), size, [](ViewFixture &) {
                     MigrationAssistantState state = migrationState();
                     Quorl2Migration::Survey survey = migrationSurvey();
                     Quorl2Migration::Epic running;
                     running.slug = "search";
                     running.title = "Search that forgives typos";
                     running.running = true;
                     survey.epics.push_back(running);
                     survey.uncommitted = {"stories/basket.md", "stories/search.md"};
                     survey.unreadable = {Quorl2Migration::Problem{"stories/notes.md", "its frontmatter is not a mapping"}};
                     state.survey = survey;
                     return migrationView(state);
                 }});
    catalog.add({area, QStringLiteral("survey-clean"), size, [](ViewFixture &) {
                     MigrationAssistantState state = migrationState();
                     Quorl2Migration::Survey survey = migrationSurvey();
                     survey.stories[1].started = false;
                     state.survey = survey;
                     return migrationView(state);
                 }});
    catalog.add({area, QStringLiteral("report-with-problems"), size, [](ViewFixture &) {
                     MigrationAssistantState state = migrationState();
                     Quorl2Migration::Report report;
                     report.imported = {"Checkout", "Basket", "Pay by card"};
                     report.removed = {"stories/epics/checkout.md", "stories/basket.md", "stories/pay-by-card.md",
                                       "stories/receipt.md"};
                     report.failed = {Quorl2Migration::Problem{"stories/search.md",
                                              "not removed: Permission denied"}};
                     report.left = {"stories/attachments/sketches/first.png", "stories/search.md"};
                     report.attachments = 2;
                     report.stateRemoved = true;
                     state.report = report;
                     return migrationView(state);
                 }});
    catalog.add({area, QStringLiteral("nothing-to-migrate"), size, [](ViewFixture &) {
                     return migrationView(migrationState());
                 }});
}

} // namespace quorl::testing
