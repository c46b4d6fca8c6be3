#include "app/app_model_fixture.h"
#include "app/conversations/conversation_list_model.h"
#include "app/conversations/conversation_navigation.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_link.h"
#include "conversations/conversation_window_target.h"
#include "conversations/windows/conversation_row.h"
#include "conversations/windows/conversation_sidebar.h"
#include "conversations/windows/conversations_toolbar.h"
#include "conversations/windows/rename_conversation_dialog.h"
#include "core/conversations/conversation_repository.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A project with conversations of this morning, of yesterday and a pinned
// one of last month, seen at 08:00 in London on 15 January 2027.
class ConversationSidebarTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ConversationSidebarTest()
    {
        project = makeProject("site");
        other = makeProject("other");
        morning = save("Fix the login flow", clock.now() - 1h);
        yesterday = save("Plan the release", clock.now() - 20h);
        pinned = save("Keep the notes", clock.now() - 30 * 24h, true);
        elsewhere = save("Other project's chat", clock.now() - 2h, std::nullopt, other);
        root = makeRoot(false);
        session = root->openSession(project);
        scenes.declare(Scene{QStringLiteral("conversation"), QStringLiteral("Conversation"), SceneKind::windowGroup,
                             QSize(1100, 820), QSize(), SceneStyle::hiddenTitleBar,
                             [](const std::optional<WindowValue> &) { return new QWidget; }});
    }

    Conversation save(const std::string &title, Date created, std::optional<bool> pin = std::nullopt,
                      std::optional<fs::path> folder = std::nullopt)
    {
        Conversation conversation = Conversation::create(Provider::claude, folder.value_or(project).string(), created);
        conversation.title = title;
        conversation.pinned = pin;
        ConversationRepository(state / "quorl.sqlite").save(conversation);
        return conversation;
    }

    std::unique_ptr<ConversationSidebar> sidebar()
    {
        auto made = std::make_unique<ConversationSidebar>(*session, session->conversationNavigation, scenes, clock,
                                                          london);
        made->resize(320, 600);
        made->show();
        return made;
    }

    static void settle()
    {
        testing::runPostedEvents();
    }

    // The titles under each header, in order.
    static std::vector<std::pair<std::string, std::vector<std::string>>> shown(const ConversationSidebar &list)
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> result;
        const ConversationListModel &rows = list.rows();
        for (int index = 0; index < rows.rowCount(); ++index) {
            const auto &row = rows.row(index);
            if (!row.runtime)
                result.emplace_back(row.header.toStdString(), std::vector<std::string>());
            else
                result.back().second.push_back(row.runtime->record().title);
        }
        return result;
    }

    static void trigger(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "No menu item " << text.toStdString();
    }

    std::optional<Conversation> stored(const QUuid &id)
    {
        for (const Conversation &record : ConversationRepository(state / "quorl.sqlite").all())
            if (record.id == id)
                return record;
        return std::nullopt;
    }

    using Shown = std::vector<std::pair<std::string, std::vector<std::string>>>;

    const QTimeZone london{"Europe/London"};
    fs::path project;
    fs::path other;
    Conversation morning;
    Conversation yesterday;
    Conversation pinned;
    Conversation elsewhere;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
};

TEST_F(ConversationSidebarTest, GroupsTheProjectsConversationsAndFollowsTheScope)
{
    auto list = sidebar();
    EXPECT_EQ(shown(*list), (Shown{{"Pinned", {"Keep the notes"}},
                                   {"Today", {"Fix the login flow"}},
                                   {"Yesterday", {"Plan the release"}}}));
    session->conversationNavigation.setAllProjects(true);
    settle();
    EXPECT_EQ(shown(*list), (Shown{{"Pinned", {"Keep the notes"}},
                                   {"Today", {"Fix the login flow", "Other project's chat"}},
                                   {"Yesterday", {"Plan the release"}}}));
}

TEST_F(ConversationSidebarTest, RenamesThroughTheContextMenuAndItsDialog)
{
    auto list = sidebar();
    const auto runtime = session->runtime(morning.id);
    ASSERT_TRUE(runtime);
    struct Case {
        QString typed;
        const char *button;
        std::string title;
        std::optional<std::string> issue;
    };
    const Case cases[] = {
        {QStringLiteral("  Fix the sign-in flow\n"), "save", "Fix the sign-in flow", std::nullopt},
        {QStringLiteral("Not this"), "cancel", "Fix the sign-in flow", std::nullopt},
        {QStringLiteral("   "), "save", "Fix the sign-in flow", "Give the conversation a name."},
    };
    for (const Case &c : cases) {
        trigger(list->contextMenu(runtime), QStringLiteral("Rename…"));
        auto *dialog = list->findChild<RenameConversationDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename conversation"));
        EXPECT_EQ(dialog->field()->text(), QString::fromStdString(runtime->record().title));
        EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("Name"));
        dialog->field()->setText(c.typed);
        testing::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        settle();
        EXPECT_FALSE(list->findChild<RenameConversationDialog *>());
        EXPECT_EQ(stored(morning.id)->title, c.title);
        EXPECT_EQ(session->issue(), c.issue);
    }
    EXPECT_EQ(shown(*list)[1], (std::pair<std::string, std::vector<std::string>>{"Today", {"Fix the sign-in flow"}}));
}

TEST_F(ConversationSidebarTest, PinningMovesTheRowToPinnedAndItsButtonUnpins)
{
    auto list = sidebar();
    trigger(list->contextMenu(session->runtime(yesterday.id)), QStringLiteral("Pin conversation"));
    settle();
    EXPECT_EQ(shown(*list), (Shown{{"Pinned", {"Plan the release", "Keep the notes"}},
                                   {"Today", {"Fix the login flow"}}}));
    EXPECT_EQ(stored(yesterday.id)->pinned, true);

    // The pin button of the first pinned row.
    const QModelIndex first = list->rows().index(1);
    const QRect row = list->list()->visualRect(first);
    testing::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, ConversationRow::pinRect(row).center());
    settle();
    EXPECT_EQ(stored(yesterday.id)->pinned, false);
    EXPECT_EQ(shown(*list)[0], (std::pair<std::string, std::vector<std::string>>{"Pinned", {"Keep the notes"}}));
}

TEST_F(ConversationSidebarTest, FiltersFollowEveryConversationsLiveStateWithoutAnotherEvent)
{
    auto list = sidebar();
    const auto login = session->runtime(morning.id);
    const auto release = session->runtime(yesterday.id);
    ConversationNavigationState &navigation = session->conversationNavigation;

    navigation.setFilter(ConversationListFilter::attention);
    release->setNeedsAttention(true);
    settle();
    EXPECT_EQ(shown(*list), (Shown{{"Yesterday", {"Plan the release"}}}));

    navigation.setFilter(ConversationListFilter::working);
    login->setTurnID("turn-1");
    settle();
    EXPECT_EQ(shown(*list), (Shown{{"Today", {"Fix the login flow"}}}));
    // The turn ends: only the runtime itself tells.
    login->setTurnID(std::nullopt);
    settle();
    EXPECT_EQ(shown(*list), Shown{});
    EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("emptyText"))->text(),
              QStringLiteral("No matching conversations."));

    // A conversation listed later is followed as well.
    auto added = std::make_shared<ConversationRuntime>(
        Conversation::create(Provider::codex, project.string(), clock.now()), clock);
    RuntimeList all = root->conversations();
    all.push_back(added);
    root->shared().setConversations(all);
    settle();
    added->setTurnID("turn-9");
    settle();
    EXPECT_EQ(shown(*list), (Shown{{"Today", {"New conversation"}}}));
}

TEST_F(ConversationSidebarTest, EmptyListsSayWhyAndClearFiltersKeepsTheScope)
{
    auto list = sidebar();
    auto *text = list->findChild<QLabel *>(QStringLiteral("emptyText"));
    auto *clear = list->findChild<QPushButton *>(QStringLiteral("clearFilters"));
    ConversationNavigationState &navigation = session->conversationNavigation;
    navigation.setAllProjects(true);
    navigation.setQuery("nothing like this");
    settle();
    EXPECT_TRUE(list->list()->isHidden());
    EXPECT_EQ(text->text(), QStringLiteral("No matching conversations."));
    ASSERT_TRUE(clear->isVisible());
    testing::mouseClick(clear, Qt::LeftButton);
    settle();
    EXPECT_EQ(navigation.query(), "");
    EXPECT_EQ(navigation.filter(), ConversationListFilter::all);
    EXPECT_TRUE(navigation.allProjects());
    EXPECT_TRUE(list->list()->isVisible());

    // The root has no project: nothing of its own to list.
    ConversationSidebar bare(*root, root->conversationNavigation, scenes, clock, london);
    bare.show();
    auto *bareText = bare.findChild<QLabel *>(QStringLiteral("emptyText"));
    auto *bareClear = bare.findChild<QPushButton *>(QStringLiteral("clearFilters"));
    EXPECT_EQ(bareText->text(), QStringLiteral("No conversations yet."));
    EXPECT_FALSE(bareClear->isVisible());
    root->conversationNavigation.setFilter(ConversationListFilter::working);
    settle();
    EXPECT_EQ(bareText->text(), QStringLiteral("No conversations yet."));
    EXPECT_TRUE(bareClear->isVisible());
}

TEST_F(ConversationSidebarTest, SelectionIsTheModelsAndRowsMovePastMidnightOnTheirOwn)
{
    auto list = sidebar();
    const QModelIndex loginRow = list->rows().index(*list->rows().rowOf(morning.id));
    list->list()->selectionModel()->setCurrentIndex(loginRow, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(session->selection(), morning.id);
    // Filtered out of the list, the conversation stays selected.
    session->conversationNavigation.setQuery("release");
    settle();
    EXPECT_EQ(session->selection(), morning.id);
    session->conversationNavigation.setQuery("");
    settle();
    EXPECT_TRUE(list->list()->selectionModel()->isSelected(list->rows().index(*list->rows().rowOf(morning.id))));

    // 08:00 now; by 00:01 tomorrow this morning is yesterday.
    clock.advance(16h + 1min);
    EXPECT_EQ(shown(*list), (Shown{{"Pinned", {"Keep the notes"}},
                                   {"Yesterday", {"Fix the login flow"}},
                                   {"Previous 7 days", {"Plan the release"}}}));
}

// A screen reader reads a header ("Pinned", "Today") as a heading of the
// list, never as where the focus is: the list taking the focus, with or
// without a conversation chosen, puts it on a conversation, and the row a
// reader is told of as focused is that one alone.
TEST_F(ConversationSidebarTest, AHeaderNeverReadsAsFocusedAndTheListsFocusIsOnAConversation)
{
    auto list = sidebar();
    QListView *view = list->list();
    const auto focusedRows = [&] {
        std::vector<std::string> focused;
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(view);
        for (int child = 0; read && child < read->childCount(); ++child)
            if (QAccessibleInterface *row = read->child(child); row && row->state().focused)
                focused.push_back(row->text(QAccessible::Name).toStdString());
        return focused;
    };
    const auto headers = list->rows().headers();
    const auto noHeader = [&headers](const std::vector<std::string> &rows) {
        return std::none_of(rows.begin(), rows.end(), [&headers](const std::string &row) {
            return headers.contains(QString::fromStdString(row));
        });
    };
    // No conversation chosen, the list has no current row yet.
    view->selectionModel()->clear();
    EXPECT_TRUE(noHeader(focusedRows()));
    QApplication::setActiveWindow(list.get());
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    const QModelIndex current = view->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_TRUE(list->rows().row(current.row()).runtime) << "the focus rests on a header";
    EXPECT_EQ(focusedRows(), std::vector<std::string>{list->rows().row(current.row()).runtime->record().title});
    // Up from the first conversation passes its header by.
    testing::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(list->rows().row(view->currentIndex().row()).runtime) << "Up rests on a header";
    EXPECT_TRUE(noHeader(focusedRows()));
}

TEST_F(ConversationSidebarTest, OpensOneWindowPerConversationAndCopiesItsLink)
{
    auto list = sidebar();
    const auto runtime = session->runtime(morning.id);
    trigger(list->contextMenu(runtime), QStringLiteral("Open in window"));
    trigger(list->contextMenu(runtime), QStringLiteral("Open in window"));
    EXPECT_EQ(scenes.windows(QStringLiteral("conversation")).size(), 1u);

    QApplication::clipboard()->setText(QStringLiteral("something else"));
    trigger(list->contextMenu(runtime), QStringLiteral("Copy Quorl URL"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(ConversationLink::of(morning.id)));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("quorl-native-poc://chat/")));
    for (QWidget *window : scenes.windows(QStringLiteral("conversation")))
        delete window;
}

TEST_F(ConversationSidebarTest, ToolbarWritesTheNavigationAndStartsConversationsOnlyInAProject)
{
    ConversationsToolbar bar(*session, session->conversationNavigation);
    bar.show();
    testing::keyClicks(bar.searchField(), QStringLiteral("Lo"));
    EXPECT_EQ(session->conversationNavigation.query(), "Lo");
    EXPECT_EQ(bar.searchField()->placeholderText(), QStringLiteral("Search names or projects"));
    session->conversationNavigation.setQuery("");
    settle();
    EXPECT_EQ(bar.searchField()->text(), QString());
    EXPECT_TRUE(bar.findChild<QWidget *>(QStringLiteral("newConversation"))->isEnabled());

    ConversationsToolbar bare(*root, root->conversationNavigation);
    EXPECT_FALSE(bare.findChild<QWidget *>(QStringLiteral("newConversation"))->isEnabled());
}

// The page bar's New conversation asks which agent the person's new
// conversation runs on, and makes it there.
TEST_F(ConversationSidebarTest, TheToolbarsNewConversationOffersClaudeAndCodex)
{
    ConversationsToolbar bar(*session, session->conversationNavigation);
    bar.show();
    auto *button = bar.findChild<QAbstractButton *>(QStringLiteral("newConversation"));
    ASSERT_NE(button, nullptr);
    for (const auto &[offered, provider] : {std::pair{"Codex", Provider::codex}, std::pair{"Claude", Provider::claude}}) {
        SCOPED_TRACE(offered);
        testing::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        QStringList titles;
        QAction *chosen = nullptr;
        for (QAction *item : menu->actions()) {
            titles << item->text();
            if (item->text() == QString::fromUtf8(offered))
                chosen = item;
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Claude"), QStringLiteral("Codex")}));
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        menu->close();
        settle();
        const std::shared_ptr<ConversationRuntime> made = session->selected();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->record().provider, provider);
        EXPECT_EQ(session->provider, provider);
    }
}

TEST_F(ConversationSidebarTest, TheToolbarsReviewAsksTheWindowsProjectManagerAboutTheConversations)
{
    std::vector<std::optional<std::string>> asked;
    QWidget window;
    ProjectManagerAction action;
    action.run = [&asked](const std::optional<std::string> &request) { asked.push_back(request); };
    setProjectManagerAction(&window, action);
    auto *bar = new ConversationsToolbar(*session, session->conversationNavigation, &window);
    auto *review = bar->findChild<ProjectManagerCommand *>(QStringLiteral("reviewConversations"));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text(), QStringLiteral("Review"));
    EXPECT_FALSE(review->big());
    review->click();
    EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{
                         "Review Conversations: is any stalled, waiting on nothing, or finished and not closed?"}));

    session->conversationNavigation.setQuery("Elsewhere");
    settle();
    EXPECT_EQ(bar->findChildren<ProjectManagerCommand *>().size(), 1) << "one Review after the bar is redrawn";
}

} // namespace
} // namespace quorl
