#include "app/conversations/conversation_navigation.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/windows/conversation_sidebar.h"
#include "conversations/windows/conversation_window.h"
#include "conversations/windows/conversation_window_view.h"
#include "conversations/windows/conversations_toolbar.h"
#include "conversations/windows/rename_conversation_dialog.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// The workspace's conversation column: the toolbar across the top, the
// list at the left, on the window's background.
class ConversationColumn final : public QWidget {
public:
    ConversationColumn() { setObjectName(QStringLiteral("conversationColumn")); }

    SceneRegistry scenes;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
        painter.setPen(QuorlTheme::border.in(palette()));
        painter.drawLine(340, 52, 340, height());
        painter.drawLine(0, 52, width(), 52);
    }
};

struct Sample {
    const char *title;
    std::chrono::minutes age;
    std::function<void(Conversation &, ConversationRuntime &)> state;
};

void pin(Conversation &record, ConversationRuntime &) { record.pinned = true; }
void working(Conversation &, ConversationRuntime &runtime) { runtime.setTurnID("turn"); }
void command(Conversation &, ConversationRuntime &runtime)
{
    runtime.setTurnID("turn");
    runtime.setActiveCommands({"make test"});
}
void unread(Conversation &, ConversationRuntime &runtime) { runtime.setNeedsAttention(true); }
void failed(Conversation &, ConversationRuntime &runtime) { runtime.setError("Provider connection closed."); }
void asking(Conversation &, ConversationRuntime &runtime)
{
    Approval approval;
    approval.id = QUuid::createUuid();
    approval.title = "Run make";
    runtime.setApprovals({approval});
}
void developer(Conversation &record, ConversationRuntime &)
{
    record.role = ConversationRole::developer;
    record.subject = AgentToolSubject{"story", "9B1E0C44-6E1B-4D5E-9F7A-2B3C4D5E6F70"};
}
void planner(Conversation &record, ConversationRuntime &) { record.role = ConversationRole::planner; }
void pattern(Conversation &record, ConversationRuntime &)
{
    record.role = ConversationRole::patternChecker;
    record.document = ".quorl/patterns/naming/file-names.md";
}
void codex(Conversation &record, ConversationRuntime &runtime)
{
    record.provider = Provider::codex;
    runtime.setModel("gpt-5-codex");
}
void interrupted(Conversation &, ConversationRuntime &runtime) { runtime.setInterrupted(true); }

// Thirty conversations over every group and every state the list shows.
std::vector<Sample> samples()
{
    const auto days = [](int count) { return std::chrono::minutes(count * 24 * 60); };
    return {
        {"Release checklist for 2.4", days(3), pin},
        {"Keep the style notes", days(40), pin},
        {"Fix the login flow on Safari", 20min, working},
        {"Run the gate for the cart story", 35min, command},
        {"Why does the price round down?", 50min, unread},
        {"Migrate the orders table", 70min, failed},
        {"May I run the database migration?", 90min, asking},
        {"Build the checkout summary", 2h, developer},
        {"Plan the next epic", 3h, planner},
        {"Check the file names", 4h, pattern},
        {"Refactor the search index", 5h, codex},
        {"Tidy the README", 6h, interrupted},
        {"A very long conversation title that goes on and on about the shipping address form and its validation",
         7h, {}},
        {"Yesterday's deploy", days(1), unread},
        {"Rework the invoice PDF", days(1) + 2h, codex},
        {"Explain the caching layer", days(1) + 4h, {}},
        {"Onboarding emails", days(2), {}},
        {"Sort the product grid", days(3) + 1h, failed},
        {"Accessibility pass", days(5), developer},
        {"Payment retries", days(6), {}},
        {"Old dashboards", days(9), {}},
        {"Stock alerts", days(12), codex},
        {"Gift cards", days(20), {}},
        {"Returns flow", days(28), planner},
        {"Black Friday banner", days(55), {}},
        {"Newsletter sign-up", days(70), {}},
        {"Holiday opening hours", days(120), {}},
        {"Shipping zones", days(200), codex},
        {"Tax rules for the EU", days(300), {}},
        {"First conversation", days(500), {}},
    };
}

AppModel &projectSession(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *session = openSceneSession(root, fixture.projectRoot);
    RuntimeList list;
    for (const Sample &sample : samples()) {
        Conversation record = Conversation::create(Provider::claude, fixture.projectRoot.string(),
                                                   fixture.now - sample.age);
        record.title = sample.title;
        auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
        if (sample.state) {
            sample.state(record, *runtime);
            runtime->setRecord(record);
        }
        list.push_back(runtime);
    }
    Conversation other = Conversation::create(Provider::claude, "/home/ann/other-shop", fixture.now - 40min);
    other.title = "Another project's conversation";
    list.push_back(std::make_shared<ConversationRuntime>(other, fixture.clock));
    root.shared().setConversations(list);
    if (!session)
        return root;
    session->setSelection(list[2]->id());
    return *session;
}

QWidget *conversationColumn(ViewFixture &fixture, const std::function<void(ConversationNavigationState &)> &navigate)
{
    AppModel &session = projectSession(fixture);
    navigate(session.conversationNavigation);
    auto *column = new ConversationColumn;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(14, 13, 14, 13);
    bar->addWidget(new ConversationsToolbar(session, session.conversationNavigation, column));
    layout->addLayout(bar);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 1, 0, 0);
    auto *sidebar = new ConversationSidebar(session, session.conversationNavigation, column->scenes, fixture.clock,
                                            fixture.london, column);
    sidebar->setFixedWidth(340);
    body->addWidget(sidebar);
    body->addStretch(1);
    layout->addLayout(body, 1);
    return column;
}

// Keeps the services a scene's window gives its view for as long as the
// window lives.
class WindowHolder final : public QObject {
public:
    explicit WindowHolder(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
    }

    ConversationViewFixture host;
};

QWidget *conversationWindow(ViewFixture &fixture, bool preview)
{
    AppModel &root = fixture.root();
    AppModel *session = openSceneSession(root, fixture.projectRoot);
    auto runtime = fixture.runtime(
        "Fix the login flow on Safari",
        {ViewFixture::entry("you-1", "You", "The sign-in button does nothing on Safari 17. Can you find out why?"),
         ViewFixture::entry("reply-1", "Assistant",
                            "Safari blocks the pop-up because it opens after an `await`. I now open the window "
                            "first and fill it in when the token arrives; **sign-in works** on Safari and the "
                            "other browsers, and the tests pass.")});
    auto *holder = new WindowHolder(fixture);
    auto *window = new ConversationWindow(session ? *session : root, runtime, preview, std::nullopt,
                                          conversationWindowView(holder->host.services), {});
    // Made after the window's view, the holder goes after it.
    holder->setParent(window);
    return window;
}

} // namespace

void addConversationListScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("conversations");
    catalog.add({area, QStringLiteral("sidebar"), {760, 1500},
                 [](ViewFixture &fixture) { return conversationColumn(fixture, [](auto &) {}); }});
    catalog.add({area, QStringLiteral("sidebar-all-projects"), {760, 700}, [](ViewFixture &fixture) {
                     return conversationColumn(fixture, [](ConversationNavigationState &navigation) {
                         navigation.setAllProjects(true);
                     });
                 }});
    catalog.add({area, QStringLiteral("sidebar-needs-attention"), {760, 520}, [](ViewFixture &fixture) {
                     return conversationColumn(fixture, [](ConversationNavigationState &navigation) {
                         navigation.setFilter(ConversationListFilter::attention);
                     });
                 }});
    catalog.add({area, QStringLiteral("sidebar-no-match"), {760, 240}, [](ViewFixture &fixture) {
                     return conversationColumn(fixture, [](ConversationNavigationState &navigation) {
                         navigation.setQuery("kiosk");
                         navigation.setAllProjects(true);
                     });
                 }});
    catalog.add({area, QStringLiteral("window"), {1100, 820},
                 [](ViewFixture &fixture) { return conversationWindow(fixture, false); }});
    catalog.add({area, QStringLiteral("window-sample"), {1100, 820},
                 [](ViewFixture &fixture) { return conversationWindow(fixture, true); }});
    catalog.add({area, QStringLiteral("rename-dialog"), {380, 170}, [](ViewFixture &) {
                     return new RenameConversationDialog(QStringLiteral("Fix the login flow on Safari"));
                 }});
}

} // namespace quorl::testing
