#pragma once

#include "support/user_input.h"
#include "widgets/style/assistive_roles.h"

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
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

// What a view tells assistive technology through the sink it is given
// (the offscreen platform never switches assistive technology on): the
// names told, and whether an alert came with them.
class ToldNames {
public:
    AnnouncementSink sink()
    {
        return [this](QAccessibleEvent &event) {
            if (event.type() == QAccessible::NameChanged)
                m_told.push_back(static_cast<const QWidget *>(event.object())->accessibleName());
            m_alerted = m_alerted || event.type() == QAccessible::Alert;
        };
    }
    // The names told since the last call, and whether an alert came since.
    QStringList take() { return std::exchange(m_told, {}); }
    bool alerted() { return std::exchange(m_alerted, false); }

private:
    QStringList m_told;
    bool m_alerted = false;
};

} // namespace quorl::testing
