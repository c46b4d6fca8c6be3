#include "lifecycle/views/lifecycle_board.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace quorl::testing {
namespace {

QLabel *boardColumnItem(const char *name)
{
    auto *item = new QLabel(QString::fromLatin1(name));
    item->setObjectName(QString::fromLatin1(name));
    item->setFixedHeight(40);
    return item;
}

std::vector<std::string> boardColumnNames(const BoardColumn &column)
{
    std::vector<std::string> names;
    for (QWidget *item : column.shownItems())
        names.push_back(item->objectName().toStdString());
    return names;
}

TEST(BoardColumnUpdate, NewItemsComeInPlaceAndTheLeftOutOnesAreDeleted)
{
    struct Case {
        const char *name;
        // Given the two columns' items by name; "d" is the other column's.
        std::function<std::vector<QWidget *>(std::map<std::string, QWidget *> &, BoardColumn &other)> items;
        std::vector<std::string> shown;
        std::vector<std::string> deleted;
    };
    const std::vector<Case> cases{
        {"reordered",
         [](auto &items, BoardColumn &) { return std::vector<QWidget *>{items["c"], items["a"], items["b"]}; },
         {"c", "a", "b"},
         {}},
        {"one left out", [](auto &items, BoardColumn &) { return std::vector<QWidget *>{items["a"], items["c"]}; },
         {"a", "c"},
         {"b"}},
        {"one from the other column",
         [](auto &items, BoardColumn &other) {
             other.release(*items["d"]);
             return std::vector<QWidget *>{items["a"], items["d"], items["b"], items["c"]};
         },
         {"a", "d", "b", "c"},
         {}},
        {"a new one first, the last left out",
         [](auto &items, BoardColumn &) {
             return std::vector<QWidget *>{boardColumnItem("e"), items["a"], items["b"]};
         },
         {"e", "a", "b"},
         {"c"}},
        {"none", [](auto &, BoardColumn &) { return std::vector<QWidget *>{}; }, {}, {"a", "b", "c"}},
    };
    for (const Case &each : cases) {
        std::map<std::string, QWidget *> items{{"a", boardColumnItem("a")}, {"b", boardColumnItem("b")},
                                               {"c", boardColumnItem("c")}, {"d", boardColumnItem("d")}};
        auto *column = new BoardColumn(QStringLiteral("Queued"), 3, false, true, {items["a"], items["b"], items["c"]});
        auto *other = new BoardColumn(QStringLiteral("Done"), 1, false, false, {items["d"]});
        LifecycleBoard board(288, 2, {column, other});
        board.resize(700, 600);
        board.show();
        QApplication::processEvents();
        std::map<std::string, QPointer<QWidget>> watched;
        for (const auto &[name, item] : items)
            watched[name] = item;

        column->setItems(each.items(items, *other));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(boardColumnNames(*column), each.shown) << each.name;
        EXPECT_EQ(boardColumnNames(*other), each.shown.size() == 4 ? std::vector<std::string>{}
                                                                   : std::vector<std::string>{"d"})
            << each.name;
        int below = -1;
        for (QWidget *item : column->shownItems()) {
            EXPECT_TRUE(item->isVisible()) << each.name << ": " << item->objectName().toStdString();
            EXPECT_GT(item->y(), below) << each.name << ": laid out in order, " << item->objectName().toStdString();
            below = item->y();
        }
        for (const std::string &gone : each.deleted) {
            EXPECT_TRUE(watched[gone].isNull()) << each.name << ": " << gone;
        }
        for (const std::string &kept : each.shown) {
            if (watched.contains(kept)) {
                EXPECT_FALSE(watched[kept].isNull()) << each.name << ": " << kept << " is the same widget";
            }
        }
    }
}

TEST(BoardColumnUpdate, TheCountChangesAndComesAndGoes)
{
    BoardColumn column(QStringLiteral("Ready epics"), 3, false, true, {});
    const auto count = [&column] { return column.header().findChild<QWidget *>(QStringLiteral("columnCount")); };
    const auto text = [&count] {
        auto *label = qobject_cast<QLabel *>(count());
        return label ? label->text().toStdString() : std::string("not a label");
    };
    EXPECT_EQ(text(), "3");
    column.setCount(5, false);
    EXPECT_EQ(text(), "5");
    column.setCount(2, true);
    ASSERT_TRUE(count());
    EXPECT_EQ(text(), "not a label") << "the amber badge asks for attention";
    column.setCount(std::nullopt, false);
    EXPECT_EQ(count(), nullptr);
    column.setCount(0, false);
    EXPECT_EQ(text(), "0");
    EXPECT_EQ(column.header().findChildren<QWidget *>(QStringLiteral("columnCount")).size(), 1);
}

// An item whose height follows its width, as a card's wrapping text does;
// it notes every width it is asked its height at.
class BoardColumnMeasuredItem final : public QWidget {
public:
    explicit BoardColumnMeasuredItem(std::set<int> &widths) : m_widths(widths)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {120, 40}; }
    QSize minimumSizeHint() const override { return {60, 20}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        m_widths.insert(width);
        return 20 + 4'000 / std::max(width, 1);
    }

private:
    std::set<int> &m_widths;
};

TEST(BoardColumnUpdate, ItemsAreMeasuredOnlyAtTheWidthTheColumnShowsThemAt)
{
    // A column's items are measured at the width it gives them, not first
    // at widths the column never has (a new scroller's, their preferred
    // one): measuring every card of a board over again was a third of
    // making it. Items given at the start and items that come in later
    // alike.
    for (const bool atTheStart : {true, false}) {
        std::set<int> widths;
        std::vector<QWidget *> items;
        for (int index = 0; index < 5; ++index)
            items.push_back(new BoardColumnMeasuredItem(widths));
        auto *column = new BoardColumn(QStringLiteral("Released"), 5, false, false,
                                       atTheStart ? items : std::vector<QWidget *>{});
        auto *other = new BoardColumn(QStringLiteral("Planned"), 0, false, true, {});
        LifecycleBoard board(288, 2, {other, column});
        board.resize(800, 600);
        board.show();
        if (!atTheStart)
            column->setItems(items);
        QApplication::processEvents();

        ASSERT_EQ(column->shownItems().size(), 5U) << atTheStart;
        const int shownWidth = items.front()->width();
        EXPECT_GT(shownWidth, 288 / 2) << atTheStart;
        // The scroller also asks whether they would fit beside its scroll
        // bar: that width, or the shown one.
        const int besideTheBar = shownWidth - column->items().verticalScrollBar()->sizeHint().width();
        for (const int width : widths)
            EXPECT_TRUE(width == shownWidth || width == besideTheBar)
                << (atTheStart ? "given at the start" : "come in later") << ": measured at " << width << ", shown at "
                << shownWidth;
        EXPECT_EQ(items.back()->height(), 20 + 4'000 / shownWidth) << atTheStart;
    }
}

} // namespace
} // namespace quorl::testing
