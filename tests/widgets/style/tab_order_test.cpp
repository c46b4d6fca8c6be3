#include "widgets/style/tab_order.h"

#include "support/user_input.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

std::vector<QWidget *> walkedWithTab(QWidget *from, int presses)
{
    from->setFocus(Qt::TabFocusReason);
    std::vector<QWidget *> walked{QApplication::focusWidget()};
    for (int press = 1; press < presses; ++press) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    return walked;
}

// A window's header, terminals and status bar are made with it; its page
// comes later and replaces the one before.
TEST(TabOrder, APageMadeLaterIsReachedBetweenWhatStandsAboveAndBelowIt)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *header = new QPushButton(QStringLiteral("Home"));
    column->addWidget(header);
    auto *terminals = new QWidget;
    auto *terminal = new QPushButton(QStringLiteral("Terminal"), terminals);
    column->addWidget(terminals);
    auto *status = new QPushButton(QStringLiteral("Help"));
    column->addWidget(status);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&window));

    for (const char *name : {"first page", "second page"}) {
        SCOPED_TRACE(name);
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        auto *search = new QPushButton(QStringLiteral("Search"));
        auto *quiet = new QLabel(QStringLiteral("8 items"));
        auto *open = new QPushButton(QStringLiteral("Open"));
        pageColumn->addWidget(search);
        pageColumn->addWidget(quiet);
        pageColumn->addWidget(open);
        column->insertWidget(1, page);
        placeInTabOrderBefore(*terminals, *page);
        // A layout shows what it was given on the next turn of the loop.
        QApplication::processEvents();
        EXPECT_EQ(walkedWithTab(header, 5), (std::vector<QWidget *>{header, search, open, terminal, status}));
        delete page;
    }
}

// A header's tabs are made again when the section changes; they lead the
// window, before the header's own buttons.
TEST(TabOrder, ABlockMadeAgainLeadsTheWindowBeforeItsFirstControl)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *search = new QPushButton(QStringLiteral("Search"));
    auto *help = new QPushButton(QStringLiteral("Help"));
    row->addWidget(search);
    row->addWidget(help);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    auto *tabs = new QWidget;
    auto *tabRow = new QHBoxLayout(tabs);
    auto *home = new QPushButton(QStringLiteral("Home"));
    auto *planning = new QPushButton(QStringLiteral("Planning"));
    tabRow->addWidget(home);
    tabRow->addWidget(planning);
    row->insertWidget(0, tabs);
    placeInTabOrderBefore(*search, *tabs);
    QApplication::processEvents();
    EXPECT_EQ(window.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(walkedWithTab(home, 5), (std::vector<QWidget *>{home, planning, search, help, home}));
    // The window opens on the first of them.
    EXPECT_EQ(window.nextInFocusChain(), home);
}

} // namespace
} // namespace quorl
