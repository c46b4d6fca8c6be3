#pragma once

#include "support/user_input.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorl::testing {

// The names assistive technology reads of rows the mouse acts on, each
// checked to be a focusable list item that its press action runs.
inline std::set<std::string> listItemNames(const std::vector<QWidget *> &rows)
{
    std::set<std::string> named;
    for (QWidget *row : rows) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
        EXPECT_NE(item, nullptr);
        if (!item)
            continue;
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_TRUE(item->state().focusable);
        EXPECT_TRUE(item->actionInterface()
                    && item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        named.insert(item->text(QAccessible::Name).toStdString());
    }
    return named;
}

// Where Tab takes the focus from `from`, pressed until it reaches `to` or
// `presses` times.
inline QWidget *tabTowards(QWidget *from, const QWidget *to, int presses = 12)
{
    from->setFocus(Qt::TabFocusReason);
    QWidget *reached = from;
    for (int press = 0; press < presses && reached && reached != to; ++press) {
        keyClick(reached, Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    return reached;
}

} // namespace quorl::testing
