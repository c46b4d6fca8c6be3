#include "lifecycle/pages/planning/item_menu.h"

#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/pages/git/git_view_parts.h"

#include <QActionGroup>
#include <QMenu>

namespace quorl {

void ItemMenu::fill(QMenu &menu) const
{
    if (openWindow) {
        QAction *open = menu.addAction(GitViewParts::symbolIcon(QStringLiteral("arrow.up.right.square"), 14, menu), QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("openItem"));
        QObject::connect(open, &QAction::triggered, &menu, [run = openWindow] { run(); });
    }
    QMenu *picker = menu.addMenu(GitViewParts::symbolIcon(QStringLiteral("chart.bar"), 14, menu), QStringLiteral("Priority"));
    picker->setObjectName(QStringLiteral("priorityPicker"));
    auto *choices = new QActionGroup(picker);
    for (ItemPriority choice : {ItemPriority::unsorted, ItemPriority::low, ItemPriority::normal, ItemPriority::high}) {
        QAction *action = picker->addAction(QString::fromStdString(PlanningBoard::title(choice)));
        action->setCheckable(true);
        action->setChecked(choice == priority);
        choices->addAction(action);
        QObject::connect(action, &QAction::triggered, &menu, [set = setPriority, choice] {
            if (set)
                set(choice);
        });
    }
    menu.addSeparator();
    QAction *deleting = menu.addAction(GitViewParts::symbolIcon(QStringLiteral("trash"), 14, menu), QStringLiteral("Delete\u2026"));
    deleting->setObjectName(QStringLiteral("deleteItem"));
    QObject::connect(deleting, &QAction::triggered, &menu, [run = remove] {
        if (run)
            run();
    });
}

} // namespace quorl
