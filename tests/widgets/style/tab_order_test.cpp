#include "widgets/style/tab_order.h"

#include "support/user_input.h"
#include "widgets/style/reading_tab_order.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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

// A page's column of cards under its bar, above its footer, shorter than
// what it holds; with no cards it says so.
struct ColumnPage {
    QWidget window;
    QPushButton *bar = new QPushButton(QStringLiteral("New"));
    QScrollArea *column = new QScrollArea;
    QVBoxLayout *rows = nullptr;
    std::vector<QPushButton *> inside;
    QPushButton *footer = new QPushButton(QStringLiteral("Help"));

    explicit ColumnPage(int cards = 12)
    {
        auto *page = new QVBoxLayout(&window);
        page->addWidget(bar);
        auto *content = new QWidget;
        rows = new QVBoxLayout(content);
        for (int row = 0; row < cards; ++row) {
            inside.push_back(new QPushButton(QStringLiteral("Card %1").arg(row)));
            inside.back()->setFixedHeight(40);
            rows->addWidget(inside.back());
        }
        if (cards == 0)
            rows->addWidget(new QLabel(QStringLiteral("No cards yet")));
        column->setWidget(content);
        column->setWidgetResizable(true);
        column->setFixedHeight(170);
        page->addWidget(column);
        page->addWidget(footer);
        passTabThrough(*column, QStringLiteral("Rows"));
        window.show();
        window.activateWindow();
    }

    bool inView(const QWidget &control) const
    {
        const QRect shown(control.mapTo(column->viewport(), QPoint(0, 0)), control.size());
        return column->viewport()->rect().contains(shown);
    }
};

// Tab goes from the bar into the column's controls and out to the footer
// without a stop on the column, and Shift+Tab back; the focus coming from
// either side scrolls the column to the control it lands on.
TEST(TabOrder, TabPassesThroughAColumnOfControlsAndScrollsToWhereItLands)
{
    ColumnPage page;
    ASSERT_TRUE(testing::waitForWindowActive(&page.window));
    std::vector<QWidget *> expected{page.bar};
    expected.insert(expected.end(), page.inside.begin(), page.inside.end());
    expected.push_back(page.footer);
    EXPECT_EQ(walkedWithTab(page.bar, 14), expected);

    page.footer->setFocus(Qt::TabFocusReason);
    testing::keyClick(page.footer, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.inside.back());
    EXPECT_TRUE(page.inView(*page.inside.back())) << "the last card, come to from the footer";
    page.bar->setFocus(Qt::TabFocusReason);
    testing::keyClick(page.bar, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.inside.front());
    EXPECT_TRUE(page.inView(*page.inside.front())) << "the first card, come to from the bar";
}

// A column of text only is the keyboard's one way to scroll it: it takes a
// stop until a control arrives inside it, and again once none is left.
TEST(TabOrder, AColumnHoldingNoControlKeepsItsStop)
{
    // Puts the card that arrives where it stands, before the footer.
    const ReadingTabOrder readingOrder;
    ColumnPage page(0);
    ASSERT_TRUE(testing::waitForWindowActive(&page.window));
    EXPECT_EQ(walkedWithTab(page.bar, 3), (std::vector<QWidget *>{page.bar, page.column, page.footer}));

    auto *card = new QPushButton(QStringLiteral("Card"));
    page.rows->addWidget(card);
    // The content's layout asks for room on one turn of the loop, and its
    // column learns of it on the next.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(walkedWithTab(page.bar, 3), (std::vector<QWidget *>{page.bar, card, page.footer}));
    delete card;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(walkedWithTab(page.bar, 3), (std::vector<QWidget *>{page.bar, page.column, page.footer}));
}

// A column given the focus as the stop of its empty content, as a part
// drawn anew before its controls are made gives it, hands the focus to the
// first control that arrives: a column that takes no Tab holding it is a
// place no later drawing finds, and the keyboard left the pane with it.
TEST(TabOrder, AColumnHoldingTheFocusHandsItToTheFirstControlThatArrives)
{
    const ReadingTabOrder readingOrder;
    ColumnPage page(0);
    ASSERT_TRUE(testing::waitForWindowActive(&page.window));
    page.column->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), page.column);

    auto *first = new QPushButton(QStringLiteral("First"));
    auto *second = new QPushButton(QStringLiteral("Second"));
    page.rows->addWidget(first);
    page.rows->addWidget(second);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(page.column->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// A card the mouse presses stays under the pointer, so its release clicks
// it, though the focus Tab took to it, partly out of view, would scroll the
// column to show it.
TEST(TabOrder, AColumnStaysWhereItIsForAControlTheMousePresses)
{
    ColumnPage page;
    ASSERT_TRUE(testing::waitForWindowActive(&page.window));
    QPushButton &partlyShown = *page.inside[3];
    ASSERT_FALSE(page.inView(partlyShown));
    int clicks = 0;
    QObject::connect(&partlyShown, &QPushButton::clicked, [&clicks] { ++clicks; });
    testing::mouseClick(&partlyShown, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(QApplication::focusWidget(), &partlyShown);
    EXPECT_EQ(page.column->verticalScrollBar()->value(), 0);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace quorl
