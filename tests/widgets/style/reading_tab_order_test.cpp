#include "widgets/style/reading_tab_order.h"

#include "support/user_input.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::keyClick;
using testing::waitForWindowActive;
using Names = std::vector<std::string>;

QPushButton *namedButton(const QString &name, QWidget *parent = nullptr)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    return button;
}

class ReadingTabOrderTest : public ::testing::Test {
protected:
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitForWindowActive(&window));
    }

    // The names of the controls Tab reaches from the window's first, round
    // to it again.
    Names walked() { return walkedIn(window); }
    static Names walkedIn(QWidget &window)
    {
        QCoreApplication::processEvents();
        QWidget *first = window.nextInFocusChain();
        while (first != &window && !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        Names names;
        for (QWidget *at = first; names.size() < 20;) {
            names.push_back(at->objectName().toStdString());
            keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (!at || at == first)
                break;
        }
        return names;
    }

    ReadingTabOrder readingTabOrder;
    QWidget window;
};

TEST_F(ReadingTabOrderTest, APartMadeLaterIsReachedWhereItStands)
{
    auto *column = new QVBoxLayout(&window);
    column->addWidget(namedButton(QStringLiteral("header")));
    column->addWidget(namedButton(QStringLiteral("status")));
    show();
    // A page made once the window shows, put between its header and its
    // status bar, and a row that arrives later inside it.
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    rows->addWidget(namedButton(QStringLiteral("first row")));
    column->insertWidget(1, page);
    EXPECT_EQ(walked(), (Names{"header", "first row", "status"}));
    rows->insertWidget(0, namedButton(QStringLiteral("new row")));
    EXPECT_EQ(walked(), (Names{"header", "new row", "first row", "status"}));
}

TEST_F(ReadingTabOrderTest, AGridIsReadByRowsWhateverOrderItWasFilledIn)
{
    auto *grid = new QGridLayout(&window);
    // Filled column by column, as a board makes its cards.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 2; ++row)
            grid->addWidget(namedButton(QStringLiteral("%1%2").arg(QChar(u'a' + row)).arg(column)), row, column);
    show();
    EXPECT_EQ(walked(), (Names{"a0", "a1", "b0", "b1"}));
}

TEST_F(ReadingTabOrderTest, ControlsNoLayoutPlacesKeepTheOrderTheyWereGiven)
{
    auto *column = new QVBoxLayout(&window);
    column->addWidget(namedButton(QStringLiteral("above")));
    auto *strip = new QWidget;
    column->addWidget(strip);
    column->addWidget(namedButton(QStringLiteral("below")));
    // Placed by hand, and made in the other order than they are read.
    QPushButton *right = namedButton(QStringLiteral("right"), strip);
    QPushButton *left = namedButton(QStringLiteral("left"), strip);
    right->move(100, 0);
    QWidget::setTabOrder(left, right);
    show();
    EXPECT_EQ(walked(), (Names{"above", "left", "right", "below"}));
}

// Parts a widget places by hand, with no layout: a story's record beside
// its conversation in a split, or a header's title beside its controls
// standing a little higher, with a strip below. The leading part's control
// arrives with a read after the others were made.
TEST_F(ReadingTabOrderTest, PartsPlacedByHandAreReadInLinesFromTheLeadingEdge)
{
    struct Case {
        const char *name;
        QRect leading;
        QRect trailing;
        QRect below;
    };
    const Case cases[] = {
        {"panes side by side", QRect(0, 0, 200, 100), QRect(200, 0, 200, 100), QRect(0, 100, 400, 20)},
        {"a title beside controls set higher", QRect(0, 8, 200, 30), QRect(200, 0, 200, 40), QRect(0, 40, 400, 20)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *placing = new QWidget;
        placing->setMinimumSize(400, 120);
        column->addWidget(placing);
        auto *leading = new QWidget(placing);
        auto *leadingRows = new QVBoxLayout(leading);
        auto *below = new QWidget(placing);
        (new QVBoxLayout(below))->addWidget(namedButton(QStringLiteral("strip")));
        auto *trailing = new QWidget(placing);
        auto *trailingRows = new QVBoxLayout(trailing);
        trailingRows->addWidget(namedButton(QStringLiteral("message")));
        trailingRows->addWidget(namedButton(QStringLiteral("send")));
        leading->setGeometry(test.leading);
        trailing->setGeometry(test.trailing);
        below->setGeometry(test.below);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(waitForWindowActive(&host));
        leadingRows->addWidget(namedButton(QStringLiteral("chip")));
        EXPECT_EQ(walkedIn(host), (Names{"chip", "message", "send", "strip"}));
    }
}

// A list of terminals beside the one shown, its rows arriving after the
// shown terminal's controls were made.
TEST_F(ReadingTabOrderTest, ASplittersPanesAreReadInTheirOrder)
{
    auto *column = new QVBoxLayout(&window);
    auto *split = new QSplitter(Qt::Horizontal);
    column->addWidget(split);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    split->addWidget(list);
    auto *detail = new QWidget;
    (new QVBoxLayout(detail))->addWidget(namedButton(QStringLiteral("terminal")));
    split->addWidget(detail);
    show();
    rows->addWidget(namedButton(QStringLiteral("first row")));
    rows->addWidget(namedButton(QStringLiteral("second row")));
    EXPECT_EQ(walked(), (Names{"first row", "second row", "terminal"}));
}

// A card floating over the lower part of a page, as the project manager's
// card lies over a project window's content above its status bar.
TEST_F(ReadingTabOrderTest, APartLaidOverThePageIsReadWhereItStands)
{
    auto *column = new QVBoxLayout(&window);
    column->addWidget(namedButton(QStringLiteral("header")));
    auto *page = new QWidget;
    page->setMinimumHeight(300);
    auto *rows = new QVBoxLayout(page);
    rows->addWidget(namedButton(QStringLiteral("row")));
    rows->addStretch(1);
    column->addWidget(page, 1);
    column->addWidget(namedButton(QStringLiteral("status")));
    auto *card = new QWidget(&window);
    auto *inside = new QVBoxLayout(card);
    inside->addWidget(namedButton(QStringLiteral("card")));
    window.resize(400, 400);
    show();
    card->setGeometry(200, 200, 150, 80);
    // Ordered again once it stands where it is drawn.
    ReadingTabOrder::order(window);
    EXPECT_EQ(walked(), (Names{"header", "row", "card", "status"}));
}

TEST_F(ReadingTabOrderTest, AControlThatHandsItsFocusToAPartMovesWithItsParts)
{
    auto *column = new QVBoxLayout(&window);
    column->addWidget(namedButton(QStringLiteral("before")));
    column->addWidget(namedButton(QStringLiteral("after")));
    show();
    // A spin box, and a control of our own that hands its focus to its
    // first part, made once the window shows.
    auto *count = new QSpinBox;
    count->setObjectName(QStringLiteral("count"));
    column->insertWidget(1, count);
    auto *picker = new QWidget;
    picker->setFocusPolicy(Qt::StrongFocus);
    auto *parts = new QHBoxLayout(picker);
    QPushButton *day = namedButton(QStringLiteral("day"));
    parts->addWidget(day);
    parts->addWidget(namedButton(QStringLiteral("month")));
    picker->setFocusProxy(day);
    column->insertWidget(2, picker);
    EXPECT_EQ(walked(), (Names{"before", "count", "day", "month", "after"}));
}

// A part going away that turns the event loop (one that asks a question,
// or waits for its work to end) lets a pending order walk its window while
// the part's container is deleting its children, whose places Qt empties
// one by one as it goes: the order reads past the emptied places.
class TurnsTheLoopAsItGoes final : public QWidget {
public:
    TurnsTheLoopAsItGoes(QWidget &window, QWidget *parent) : QWidget(parent), m_window(window) {}
    ~TurnsTheLoopAsItGoes() override
    {
        namedButton(QStringLiteral("arrived"), &m_window)->show();
        QCoreApplication::processEvents();
    }

private:
    QWidget &m_window;
};

TEST_F(ReadingTabOrderTest, APartThatTurnsTheLoopAsItGoesLeavesTheOrderWhole)
{
    auto *column = new QVBoxLayout(&window);
    column->addWidget(namedButton(QStringLiteral("first")));
    auto *parts = new QWidget;
    auto *row = new QHBoxLayout(parts);
    row->addWidget(namedButton(QStringLiteral("gone")));
    row->addWidget(new TurnsTheLoopAsItGoes(window, parts));
    row->addWidget(namedButton(QStringLiteral("gone too")));
    column->addWidget(parts);
    show();
    delete parts;
    // The control made meanwhile stands over the window's corner, where it
    // is read first.
    EXPECT_EQ(walked(), (Names{"arrived", "first"}));
}

} // namespace
} // namespace quorl
