#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_fitting.h"
#include "shell/project_window/claude_account_indicator.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/settings/native_settings_view.h"
#include "shell/settings/settings_accounts.h"
#include "shell/settings/settings_agents.h"
#include "shell/settings/settings_context.h"
#include "shell/settings/settings_scene.h"
#include "shell/settings/settings_switch.h"
#include "workspace_kit/settings_layout.h"
#include "support/user_input.h"
#include "support/views/opened_size.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class NativeSettingsViewTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override { root = makeRoot(false); }
    void TearDown() override
    {
        for (QWidget *window : scenes.windows(QStringLiteral("app-settings")))
            delete window;
        root->shutdown();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    void request(const char *section) { root->shared().setRequestedSettingsSection(std::string(section)); }

    NativeSettingsView *openWindow()
    {
        QWidget *window = scenes.open(QStringLiteral("app-settings"));
        settle();
        return viewIn(window);
    }

    // The window opened at `section` and in front, the keyboard's.
    NativeSettingsView *activeWindowAt(const char *section)
    {
        declareSettingsScene(scenes, *root, false, {});
        request(section);
        NativeSettingsView *view = openWindow();
        if (!view)
            return nullptr;
        QApplication::setActiveWindow(view->window());
        return testing::waitForWindowActive(view->window()) ? view : nullptr;
    }

    static std::string focusedControl()
    {
        QWidget *widget = QApplication::focusWidget();
        return widget ? std::string(widget->metaObject()->className()) + " " + widget->accessibleName().toStdString()
                      : std::string("nothing");
    }

    static NativeSettingsView *viewIn(QWidget *window)
    {
        if (!window)
            return nullptr;
        if (auto *view = qobject_cast<NativeSettingsView *>(window))
            return view;
        return window->findChild<NativeSettingsView *>();
    }

    static QString selectedRow(const NativeSettingsView &view)
    {
        const QList<QListWidgetItem *> chosen = view.sidebar()->selectedItems();
        return chosen.isEmpty() ? QString() : chosen.front()->text();
    }

    static QString shownTitle(const NativeSettingsView &view)
    {
        return view.findChild<QLabel *>(QStringLiteral("settingsTitle"))->text();
    }

    std::unique_ptr<AppModel> root;
    // Windows open fitted to the test screen, as the program's do.
    WindowFitting fitting;
    SceneRegistry scenes;
};

TEST_F(NativeSettingsViewTest, OpensOnGeneralOrOnTheRequestedSectionAndClearsTheRequest)
{
    declareSettingsScene(scenes, *root, false, {});
    {
        NativeSettingsView *view = openWindow();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->shownSection(), SettingsSection::general);
        EXPECT_EQ(selectedRow(*view), QStringLiteral("General"));
        EXPECT_EQ(shownTitle(*view), QStringLiteral("General"));
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("settingsSubtitle"))->text(),
                  QStringLiteral("How Quorl looks."));
        QWidget *window = view->window();
        EXPECT_EQ(window->size(), testing::openedSize(*window, QSize(860, 620)));
        EXPECT_GE(window->minimumWidth(), testing::openedSize(*window, QSize(760, 560)).width());
        EXPECT_GE(window->minimumHeight(), testing::openedSize(*window, QSize(760, 560)).height());
        const QWidget *sidebar = view->sidebar()->parentWidget();
        EXPECT_GE(sidebar->minimumWidth(), 170);
        EXPECT_LE(sidebar->maximumWidth(), 230);
        EXPECT_GE(sidebar->width(), 170);
        EXPECT_LE(sidebar->width(), 230);
        // Its rows stand clear of both sides of the column, below the strip.
        const QListWidget &list = *view->sidebar();
        for (int row = 0; row < list.count(); ++row) {
            const QRect drawn = list.visualItemRect(list.item(row))
                                    .translated(list.viewport()->mapTo(sidebar, QPoint(0, 0)));
            EXPECT_GE(drawn.left(), 10) << row;
            EXPECT_LE(drawn.right(), sidebar->width() - 1 - 10) << row;
            EXPECT_GE(drawn.top(), 20) << row;
        }
        delete window;
    }
    request("accounts");
    NativeSettingsView *view = openWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownSection(), SettingsSection::accounts);
    EXPECT_EQ(selectedRow(*view), QStringLiteral("Accounts"));
    EXPECT_EQ(root->shared().requestedSettingsSection(), std::nullopt);
}

TEST_F(NativeSettingsViewTest, ARequestWhileOpenSwitchesAtOnceAndIsAlwaysCleared)
{
    declareSettingsScene(scenes, *root, false, {});
    NativeSettingsView *view = openWindow();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char *request;
        SettingsSection shown;
        const char *row;
    };
    // The same section again still clears; a section not listed (Debug
    // without a test registry) is shown with no row selected; a raw value
    // no section has changes nothing.
    for (const Case &c : std::vector<Case>{{"context", SettingsSection::context, "Context"},
                                           {"context", SettingsSection::context, "Context"},
                                           {"addOns", SettingsSection::addOns, "Add-ons"},
                                           {"debug", SettingsSection::debug, ""},
                                           {"updates", SettingsSection::debug, ""},
                                           {"about", SettingsSection::about, "About"}}) {
        request(c.request);
        settle();
        EXPECT_EQ(view->shownSection(), c.shown) << c.request;
        EXPECT_EQ(shownTitle(*view).toStdString(), SettingsSections::title(c.shown)) << c.request;
        EXPECT_EQ(selectedRow(*view), QString::fromLatin1(c.row)) << c.request;
        EXPECT_EQ(root->shared().requestedSettingsSection(), std::nullopt) << c.request;
    }
    // Deselecting the row leaves General in the detail.
    view->sidebar()->clearSelection();
    settle();
    EXPECT_EQ(view->selection(), std::nullopt);
    EXPECT_EQ(view->shownSection(), SettingsSection::general);
    EXPECT_EQ(shownTitle(*view), QStringLiteral("General"));
    // Choosing a row shows its section.
    view->sidebar()->item(1)->setSelected(true);
    EXPECT_EQ(view->shownSection(), SettingsSection::accounts);
}

// Adding or removing a model family draws the Context section's group of
// them anew: the keyboard stays in it, at the place of the control it
// pressed, rather than going to the window's first control, the section list.
TEST_F(NativeSettingsViewTest, TheContextSectionKeepsTheKeyboardInItsFamiliesAsTheyAreAddedAndRemoved)
{
    ContextLimits limits;
    limits.compactTokenLimitByModel = {{"haiku", 90000}};
    root->setContextLimits(limits);
    NativeSettingsView *view = activeWindowAt("context");
    ASSERT_NE(view, nullptr);
    auto *context = view->findChild<SettingsContext *>();
    ASSERT_NE(context, nullptr);
    const auto removeButton = [context](const char *family) -> QToolButton * {
        for (QToolButton *button : context->perModelGroup()->findChildren<QToolButton *>())
            if (button->accessibleName() == QStringLiteral("Remove ") + QString::fromLatin1(family))
                return button;
        return nullptr;
    };
    testing::keyClicks(context->newFamilyField(), QStringLiteral("opus"));
    context->newLimitField()->clear();
    testing::keyClicks(context->newLimitField(), QStringLiteral("200000"));
    context->addButton()->setFocus(Qt::TabFocusReason);
    testing::keyClick(context->addButton(), Qt::Key_Space);
    settle();
    ASSERT_NE(removeButton("opus"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), context->newFamilyField())
        << "the focus is on " << focusedControl() << ", not at Add's place, ready for the next family";

    QToolButton *removeHaiku = removeButton("haiku");
    ASSERT_NE(removeHaiku, nullptr);
    removeHaiku->setFocus(Qt::TabFocusReason);
    testing::keyClick(removeHaiku, Qt::Key_Space);
    settle();
    ASSERT_EQ(removeButton("haiku"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), removeButton("opus"))
        << "the focus is on " << focusedControl() << ", not on the next row's Remove";

    testing::keyClick(removeButton("opus"), Qt::Key_Space);
    settle();
    ASSERT_EQ(removeButton("opus"), nullptr);
    EXPECT_TRUE(context->perModelGroup()->isAncestorOf(QApplication::focusWidget()))
        << "the focus is on " << focusedControl() << ", outside the families";
}

// The Accounts section is drawn anew at every change of the model, the one
// its own switch and buttons make among them: the keyboard stays on the
// control at the place of the one it pressed, rather than on nothing.
TEST_F(NativeSettingsViewTest, TheAccountsSectionKeepsTheKeyboardAtThePlaceOfTheControlItPressed)
{
    root->shared().setClaudeAccounts(ClaudeAccountsFile(
        {ClaudeAccountSlot::primary, {"account-2", std::nullopt}, {"account-3", std::nullopt}}, {}));
    root->shared().setClaudeSignIns({{"account-2", ClaudeSignIn{"Unreadable", "", std::nullopt}},
                                     {"account-3", ClaudeSignIn{"Unreadable", "", std::nullopt}}});
    NativeSettingsView *view = activeWindowAt("accounts");
    ASSERT_NE(view, nullptr);
    auto *accounts = view->findChild<SettingsAccounts *>();
    ASSERT_NE(accounts, nullptr);

    accounts->switchSwitch()->setFocus(Qt::TabFocusReason);
    testing::keyClick(accounts->switchSwitch(), Qt::Key_Space);
    settle();
    ASSERT_FALSE(root->settings().switchClaudeAccountOnLimit);
    EXPECT_EQ(QApplication::focusWidget(), accounts->switchSwitch())
        << "the focus is on " << focusedControl() << ", not on the switch drawn anew";

    QPushButton *remove = accounts->button(QStringLiteral("account-2 Remove"));
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    testing::keyClick(remove, Qt::Key_Space);
    settle();
    ASSERT_EQ(accounts->button(QStringLiteral("account-2 Remove")), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), accounts->button(QStringLiteral("account-3 Remove")))
        << "the focus is on " << focusedControl() << ", not on the next account's Remove";
}

// A pick in the Agents section draws its rows anew: the keyboard that chose
// with a closed picker's arrow keys stays on that row's picker.
TEST_F(NativeSettingsViewTest, TheAgentsSectionKeepsTheKeyboardOnThePickerItChoseWith)
{
    NativeSettingsView *view = activeWindowAt("agents");
    ASSERT_NE(view, nullptr);
    auto *agents = view->findChild<SettingsAgents *>();
    ASSERT_NE(agents, nullptr);
    QComboBox *permissions = agents->pickers(ConversationRole::planner).permissions;
    ASSERT_NE(permissions, nullptr);
    permissions->setFocus(Qt::TabFocusReason);
    testing::keyClick(permissions, Qt::Key_Down);
    settle();
    ASSERT_EQ(root->settings().defaults(ConversationRole::planner).permissions, "default");
    EXPECT_EQ(QApplication::focusWidget(), agents->pickers(ConversationRole::planner).permissions)
        << "the focus is on " << focusedControl() << ", not on the planner's permissions drawn anew";
}

TEST_F(NativeSettingsViewTest, DebugIsListedOnlyWithATestRegistry)
{
    for (bool hasTest : {false, true}) {
        NativeSettingsView view(*root, {hasTest, {}});
        std::vector<QString> rows;
        for (int row = 0; row < view.sidebar()->count(); ++row)
            rows.push_back(view.sidebar()->item(row)->text());
        std::vector<QString> expected{QStringLiteral("General"), QStringLiteral("Accounts"), QStringLiteral("Agents"),
                                      QStringLiteral("Context"), QStringLiteral("Add-ons"), QStringLiteral("Storage")};
        if (hasTest)
            expected.push_back(QStringLiteral("Debug"));
        expected.push_back(QStringLiteral("About"));
        EXPECT_EQ(rows, expected) << hasTest;
    }
}

// A screen smaller than the window's least size keeps it smaller: the
// window's layout then asks for no more than the screen gives, and every
// section's last control and the last row of the sidebar are reached by
// scrolling instead of standing cut off below the window's edge.
TEST_F(NativeSettingsViewTest, InAWindowKeptSmallerThanItsLeastSizeEverySectionScrollsIntoReach)
{
    declareSettingsScene(scenes, *root, false, {});
    NativeSettingsView *view = openWindow();
    ASSERT_NE(view, nullptr);
    QWidget *window = view->window();
    const QSize small(560, 260);
    window->setMinimumSize(small);
    window->resize(small);
    settle();
    EXPECT_EQ(window->size(), small);
    EXPECT_LE(window->minimumSizeHint().width(), small.width());
    EXPECT_LE(window->minimumSizeHint().height(), small.height());
    const QRect inWindow = window->rect();
    const auto reached = [window, &inWindow](const QWidget &shown, const QWidget &viewport) {
        const QRect drawn(shown.mapTo(window, QPoint(0, 0)), shown.size());
        const QRect seen(viewport.mapTo(window, QPoint(0, 0)), viewport.size());
        return inWindow.contains(drawn) && seen.contains(drawn);
    };

    QListWidget &sidebar = *view->sidebar();
    sidebar.scrollToItem(sidebar.item(sidebar.count() - 1));
    const QRect lastRow = sidebar.visualItemRect(sidebar.item(sidebar.count() - 1));
    EXPECT_TRUE(sidebar.viewport()->rect().contains(lastRow));

    auto *detail = view->findChild<QScrollArea *>(QStringLiteral("settingsDetail"));
    ASSERT_NE(detail, nullptr);
    for (SettingsSection section : view->listedSections()) {
        SCOPED_TRACE(SettingsSections::rawValue(section));
        view->select(section);
        settle();
        // The control drawn lowest in the section, one that holds no others.
        const auto bottom = [detail](const QWidget *each) {
            return each->mapTo(detail->widget(), QPoint(0, each->height())).y();
        };
        QWidget *last = nullptr;
        for (QWidget *each : detail->widget()->findChildren<QWidget *>())
            if (each->isVisible() && each->findChildren<QWidget *>().isEmpty() && (!last || bottom(each) > bottom(last)))
                last = each;
        ASSERT_NE(last, nullptr);
        detail->ensureWidgetVisible(last, 0, 0);
        EXPECT_TRUE(reached(*last, *detail->viewport())) << last->metaObject()->className();
    }
}

TEST_F(NativeSettingsViewTest, TheSettingsIssueShowsSelectableUnderEverySubtitleUntilCleared)
{
    NativeSettingsView view(*root, {false, {}});
    view.show();
    settle();
    EXPECT_FALSE(view.issueLine()->isVisible());
    const std::string issue = "Settings could not be saved: the disk is full.";
    root->shared().setSettingsIssue(issue);
    settle();
    for (SettingsSection section : {SettingsSection::general, SettingsSection::context, SettingsSection::about}) {
        view.select(section);
        EXPECT_TRUE(view.issueLine()->isVisible()) << SettingsSections::rawValue(section);
        EXPECT_EQ(view.issueLine()->text().toStdString(), issue);
        EXPECT_TRUE(view.issueLine()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    }
    root->shared().setSettingsIssue(std::nullopt);
    settle();
    EXPECT_FALSE(view.issueLine()->isVisible());
}

TEST_F(NativeSettingsViewTest, ASectionsViewStandsUnderTheHeaderAndIsMadeAfreshEachTime)
{
    int made = 0;
    NativeSettingsView::Services services;
    services.makeSection = [&made](SettingsSection section, QWidget *parent) -> QWidget * {
        if (section != SettingsSection::context)
            return nullptr;
        ++made;
        return new QLabel(QStringLiteral("limits"), parent);
    };
    NativeSettingsView view(*root, services);
    EXPECT_EQ(view.sectionView(), nullptr);
    view.select(SettingsSection::context);
    ASSERT_NE(view.sectionView(), nullptr);
    EXPECT_EQ(view.sectionView()->parentWidget()->objectName(), QStringLiteral("settingsColumn"));
    view.select(SettingsSection::general);
    view.select(SettingsSection::context);
    EXPECT_EQ(made, 2);
}

TEST_F(NativeSettingsViewTest, TheStatusBarsGearAndTheClaudeIndicatorOpenTheWindow)
{
    {
        WorkspaceStatusBar bar(*root, &scenes, {}, [] { return std::nullopt; });
        EXPECT_TRUE(bar.settingsButton()->isHidden()) << "no window declared yet";
    }
    declareSettingsScene(scenes, *root, false, {});
    WorkspaceStatusBar bar(*root, &scenes, {}, [] { return std::nullopt; });
    EXPECT_FALSE(bar.settingsButton()->isHidden());
    bar.settingsButton()->click();
    settle();
    ASSERT_EQ(scenes.windows(QStringLiteral("app-settings")).size(), 1u);
    NativeSettingsView *view = viewIn(scenes.windows(QStringLiteral("app-settings")).front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownSection(), SettingsSection::general);
    view->select(SettingsSection::agents);

    // Already open on another section, the indicator still brings Accounts.
    ClaudeAccountIndicator indicator(*root, &scenes);
    indicator.click();
    settle();
    EXPECT_EQ(scenes.windows(QStringLiteral("app-settings")).size(), 1u);
    EXPECT_EQ(view->shownSection(), SettingsSection::accounts);
    EXPECT_EQ(root->shared().requestedSettingsSection(), std::nullopt);
}

TEST(SettingsLayoutTest, ABoxHasADividerBetweenRowsAndNoneAfterTheLast)
{
    for (int rows : {1, 2, 3}) {
        SettingsGroup group(QStringLiteral("Attention"), QStringLiteral("When a conversation needs you."));
        for (int index = 0; index < rows; ++index)
            group.addRow(SettingsRow::value(QStringLiteral("Row"), QString::number(index)));
        group.resize(400, 300);
        group.show();
        // The dividers drawn, counted as the one-pixel lines of the box, and
        // none of them below the last row.
        int lines = 0;
        int lowestLine = -1;
        int lowestRow = -1;
        for (QWidget *child : group.box()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->maximumHeight() == 1) {
                ++lines;
                lowestLine = std::max(lowestLine, child->y());
            } else {
                lowestRow = std::max(lowestRow, child->y());
            }
        }
        EXPECT_EQ(lines, rows - 1) << rows;
        EXPECT_EQ(group.box()->dividerCount(), lines) << rows;
        EXPECT_LT(lowestLine, lowestRow) << rows;
        EXPECT_EQ(group.note(), nullptr);
    }
}

} // namespace
} // namespace quorl
