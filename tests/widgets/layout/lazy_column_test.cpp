#include "widgets/layout/lazy_column.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
} // namespace quorl
