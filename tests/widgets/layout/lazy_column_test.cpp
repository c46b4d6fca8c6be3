#include "widgets/layout/lazy_column.h"

#include "support/user_input.h"
#include "support/views/focus_ring_shown.h"
#include "widgets/style/focus_ring.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorl {
namespace {

// The event loop's turns, the deletions left for later included.
void settle()
{
    for (int turn = 0; turn < 5; ++turn) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Rows of a fixed height each, estimated at `estimate`, keyed by their
// text, counting how many were made.
struct Numbered {
    std::shared_ptr<int> made = std::make_shared<int>(0);
    int height = 30;

    LazyColumn::Rows rows(int count, int estimate, std::string prefix = "row ") const
    {
        LazyColumn::Rows rows;
        rows.extents = LazyExtents(std::vector<int>(std::size_t(count), estimate), std::vector<int>(std::size_t(count), 10));
        rows.key = [prefix](int row) { return prefix + std::to_string(row); };
        rows.make = [made = made, height = height, prefix](int row) {
            ++*made;
            auto *button = new QPushButton(QString::fromStdString(prefix + std::to_string(row)));
            button->setObjectName(QString::fromStdString(prefix + std::to_string(row)));
            button->setFixedHeight(height);
            return button;
        };
        return rows;
    }
};

struct Column {
    LazyColumn column{QMargins(20, 20, 20, 20)};

    Column()
    {
        column.resize(300, 400);
        column.show();
        settle();
    }

    QWidget *shown(int row) const
    {
        QWidget *widget = column.made(row);
        return widget && widget->isVisible() ? widget : nullptr;
    }
};

TEST(LazyColumnTest, MakesOnlyTheRowsNearTheVisiblePartAndPlacesThemInOrder)
{
    Column view;
    const Numbered numbered;
    view.column.setRows(numbered.rows(100'000, 30));
    settle();
    // A viewport of 400 points and one more above and below: 1,200 points
    // of rows 40 points apart.
    EXPECT_LE(*numbered.made, 40);
    ASSERT_NE(view.shown(0), nullptr);
    EXPECT_EQ(view.shown(0)->geometry(), QRect(20, 20, view.column.viewport()->width() - 40, 30));
    EXPECT_EQ(view.shown(5)->y(), 20 + 5 * 40);
    EXPECT_EQ(view.column.made(200), nullptr);
    EXPECT_EQ(view.column.verticalScrollBar()->maximum(), 20 + 100'000 * 40 - 10 + 20 - view.column.viewport()->height());

    QPointer<QWidget> first = view.column.made(0);
    view.column.verticalScrollBar()->setValue(view.column.verticalScrollBar()->maximum());
    settle();
    ASSERT_NE(view.shown(99'999), nullptr);
    EXPECT_EQ(view.shown(99'999)->geometry().bottom() + 1 + 20, view.column.viewport()->height());
    EXPECT_TRUE(first.isNull()) << "a row scrolled far away is deleted";
    EXPECT_LE(*numbered.made, 80);
}

TEST(LazyColumnTest, AMadeRowTakesItsMeasuredHeightAndMovesTheRowsBelow)
{
    Column view;
    Numbered numbered;
    numbered.height = 50;
    view.column.setRows(numbered.rows(1'000, 10));
    settle();
    EXPECT_EQ(view.shown(1)->y(), 20 + 50 + 10);
    EXPECT_EQ(view.shown(3)->y(), 20 + 3 * 60);

    // A row whose content grows asks for room, and the rows below follow.
    view.shown(1)->setFixedHeight(90);
    settle();
    EXPECT_EQ(view.shown(1)->height(), 90);
    EXPECT_EQ(view.shown(2)->y(), 20 + 60 + 100);
}

TEST(LazyColumnTest, NewRowsKeepTheWidgetsOfKeysThatStayAndARowMaySetRowsFromItsOwnClick)
{
    Column view;
    const Numbered numbered;
    view.column.setRows(numbered.rows(50, 30));
    settle();
    QPointer<QWidget> kept = view.column.made(2);
    QPointer<QWidget> replaced = view.column.made(3);
    LazyColumn::Rows rows = numbered.rows(50, 30);
    rows.key = [](int row) { return row == 3 ? std::string("changed") : "row " + std::to_string(row); };
    view.column.setRows(std::move(rows));
    settle();
    EXPECT_EQ(view.column.made(2), kept.data());
    EXPECT_TRUE(replaced.isNull());
    EXPECT_NE(view.column.made(3), nullptr);

    // The clicked row is gone from the new rows; it is deleted after its
    // click is over.
    auto *button = qobject_cast<QPushButton *>(view.column.made(0));
    ASSERT_NE(button, nullptr);
    QObject::connect(button, &QPushButton::clicked, &view.column,
                     [&] { view.column.setRows(numbered.rows(10, 30, "other ")); });
    QPointer<QPushButton> clicked = button;
    button->click();
    EXPECT_FALSE(clicked.isNull());
    settle();
    EXPECT_TRUE(clicked.isNull());
    EXPECT_EQ(view.column.made(0)->objectName().toStdString(), "other 0");
}

TEST(LazyColumnTest, ARowWithStateOfItsOwnIsHiddenFarAwayAndComesBackAsItWas)
{
    Column view;
    const Numbered numbered;
    LazyColumn::Rows rows = numbered.rows(10'000, 30);
    rows.holdsState = [](QWidget *made) { return made->property("open").toBool(); };
    view.column.setRows(rows);
    settle();
    QPointer<QWidget> open = view.column.made(1);
    open->setProperty("open", true);
    view.column.verticalScrollBar()->setValue(200'000);
    settle();
    ASSERT_FALSE(open.isNull());
    EXPECT_FALSE(open->isVisible());
    // Rows set again keep it at its key's new place.
    LazyColumn::Rows moved = rows;
    moved.key = [](int row) { return "row " + std::to_string(row - 1); };
    view.column.setRows(std::move(moved));
    view.column.verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(view.column.made(2), open.data());
    EXPECT_TRUE(open->isVisible());
}

// Cards taller than the view, each a column of buttons, as a long commit's
// card holds its files.
LazyColumn::Rows cards(int count, int buttons, std::shared_ptr<std::string> clicked)
{
    LazyColumn::Rows rows;
    rows.extents = LazyExtents(std::vector<int>(std::size_t(count), 100), std::vector<int>(std::size_t(count), 10));
    rows.key = [](int row) { return "card " + std::to_string(row); };
    rows.make = [buttons, clicked](int row) {
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        for (int index = 0; index < buttons; ++index) {
            const std::string name = std::to_string(row) + "." + std::to_string(index);
            auto *button = new QPushButton(QString::fromStdString(name), card);
            button->setObjectName(QString::fromStdString(name));
            button->setFixedHeight(30);
            QObject::connect(button, &QPushButton::clicked, card, [clicked, name] { *clicked = name; });
            column->addWidget(button);
        }
        return card;
    };
    return rows;
}

// A press gives a button in a card the focus before the release lands on
// it. Scrolling the card's top into view then moved another button under
// the release, and the click was lost; the keyboard's focus still brings
// what it reaches into view.
TEST(LazyColumnTest, AClickInACardWhoseTopIsOutOfViewLandsWhereItWasPressed)
{
    Column view;
    QApplication::setActiveWindow(&view.column);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view.column));
    auto clicked = std::make_shared<std::string>();
    view.column.setRows(cards(3, 30, clicked));
    settle();
    QScrollBar &bar = *view.column.verticalScrollBar();
    bar.setValue(500);
    settle();
    QWidget *card = view.column.made(0);
    const auto button = [card](const char *name) { return card->findChild<QPushButton *>(QString::fromLatin1(name)); };
    const auto inView = [&](QWidget *widget) {
        return QRect(QPoint(0, 0), view.column.viewport()->size())
            .contains(QRect(widget->mapTo(view.column.viewport(), QPoint(0, 0)), widget->size()));
    };
    ASSERT_TRUE(inView(button("0.20")));
    QTest::mouseClick(view.column.windowHandle(), Qt::LeftButton, {},
                      button("0.20")->mapTo(view.column.window(), button("0.20")->rect().center()));
    EXPECT_EQ(*clicked, "0.20");
    EXPECT_EQ(bar.value(), 500) << "nothing scrolled under the pointer";
    EXPECT_EQ(QApplication::focusWidget(), button("0.20"));

    // The keyboard reaching a button above or below the view, in a card
    // taller than the view, brings that button into sight.
    for (const char *name : {"0.0", "0.29", "0.20"}) {
        button(name)->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(inView(button(name))) << name;
    }

    // A dialog the card opens takes the focus in a window of its own; the
    // card is its parent, yet nothing of the column moves.
    const int scrolled = bar.value();
    QDialog sheet(card);
    auto *field = new QPushButton(QStringLiteral("In the sheet"), &sheet);
    sheet.show();
    field->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(bar.value(), scrolled);
}

// A row made anew for new rows takes the focus as the row it replaces had
// it: without a ring where a click had put it there (a file's box ticked
// on the Git page remakes its row), with one where the keyboard had.
TEST(LazyColumnTest, ARowMadeAnewIsRingedOnlyWhereTheKeyboardHadFocusedTheOldOne)
{
    struct Placing {
        const char *name;
        std::function<void(QWidget &)> place;
        bool ringed;
    };
    const Placing placings[] = {
        {"a click", [](QWidget &row) { testing::mouseClick(&row, Qt::LeftButton); }, false},
        {"Tab", [](QWidget &row) { row.setFocus(Qt::TabFocusReason); }, true},
    };
    FocusRing ring;
    Column view;
    QApplication::setActiveWindow(&view.column);
    ASSERT_TRUE(testing::waitForWindowActive(&view.column));
    Numbered numbered;
    int made = 0;
    for (const Placing &placing : placings) {
        SCOPED_TRACE(placing.name);
        view.column.setRows(numbered.rows(5, 30, "made " + std::to_string(made++) + " "));
        settle();
        // The focus comes to the row afresh, not kept from the case before.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        placing.place(*view.shown(2));
        ASSERT_EQ(QApplication::focusWidget(), view.shown(2));
        view.column.setRows(numbered.rows(5, 30, "made " + std::to_string(made++) + " "));
        settle();
        QWidget *row = view.shown(2);
        ASSERT_EQ(QApplication::focusWidget(), row);
        EXPECT_EQ(ring.ringed() == row, placing.ringed);
        EXPECT_EQ(testing::paintsFocusRing(*row), placing.ringed);
    }
}

} // namespace
} // namespace quorl
