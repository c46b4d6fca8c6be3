#include "lifecycle/views/lifecycle_board.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

} // namespace
} // namespace quorl::testing
