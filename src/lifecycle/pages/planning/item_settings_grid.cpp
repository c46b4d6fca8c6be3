#include "lifecycle/pages/planning/item_settings_grid.h"

#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/pages/planning/new_item_popup.h"
#include "lifecycle/views/item/item_detail.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QGridLayout>
#include <QWidget>

#include <cmath>

namespace quorl {

namespace {

ThemedLabel *settingsGridLabel(const QString &text)
{
    return new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(15.6));
}

} // namespace

QWidget *ItemSettingsGrid::make(const ItemDetail &detail, std::function<void(ItemSettingsChange)> set)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("settingsGrid"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(int(std::round(14.4)));
    cells->setVerticalSpacing(int(std::round(9.6)));
    cells->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    const std::vector<ItemPriority> priorities{ItemPriority::unsorted, ItemPriority::low, ItemPriority::normal,
                                               ItemPriority::high};
    PageBar::OptionChoice priority;
    for (ItemPriority option : priorities)
        priority.labels.push_back(QString::fromStdString(PlanningBoard::title(option)));
    priority.selected = [priorities, now = detail.priority](int at) { return priorities[std::size_t(at)] == now; };
    priority.choose = [priorities, set](int at) { set({priorities[std::size_t(at)], std::nullopt, std::nullopt}); };
    QWidget *priorityChoice = PageBar::segments(priority);
    priorityChoice->setObjectName(QStringLiteral("priorityChoice"));
    setAssistiveName(*priorityChoice, QStringLiteral("Priority"));

    const std::vector<std::optional<ItemShape>> shapes{std::nullopt, ItemShape::story, ItemShape::epic};
    PageBar::OptionChoice becomes;
    becomes.labels = {QStringLiteral("Pending"), QStringLiteral("A story"), QStringLiteral("An epic")};
    becomes.selected = [shapes, now = detail.becomes](int at) { return shapes[std::size_t(at)] == now; };
    becomes.choose = [shapes, set](int at) {
        set({std::nullopt, std::optional<std::optional<ItemShape>>(shapes[std::size_t(at)]), std::nullopt});
    };
    QWidget *becomesChoice = PageBar::segments(becomes);
    becomesChoice->setObjectName(QStringLiteral("becomesChoice"));
    setAssistiveName(*becomesChoice, QStringLiteral("Becomes"));
    becomesChoice->setToolTip(NewItemPopup::becomesHelpText(detail.becomes));

    const std::vector<PrototypeWish> wishes{PrototypeWish::optional, PrototypeWish::required, PrototypeWish::none};
    PageBar::OptionChoice prototype;
    prototype.labels = {QStringLiteral("Optional"), QStringLiteral("Required"), QStringLiteral("None")};
    prototype.selected = [wishes, now = detail.prototype](int at) { return wishes[std::size_t(at)] == now; };
    prototype.choose = [wishes, set](int at) { set({std::nullopt, std::nullopt, wishes[std::size_t(at)]}); };
    QWidget *prototypeChoice = PageBar::segments(prototype);
    prototypeChoice->setObjectName(QStringLiteral("prototypeChoice"));
    setAssistiveName(*prototypeChoice, QStringLiteral("Prototype"));
    prototypeChoice->setToolTip(NewItemPopup::prototypeHelpText(detail.prototype));

    const bool fixed = detail.settingsFixed();
    becomesChoice->setEnabled(!fixed);
    prototypeChoice->setEnabled(!fixed);
    cells->addWidget(settingsGridLabel(QStringLiteral("Priority")), 0, 0);
    cells->addWidget(priorityChoice, 0, 1, Qt::AlignLeading);
    cells->addWidget(settingsGridLabel(QStringLiteral("Becomes")), 1, 0);
    cells->addWidget(becomesChoice, 1, 1, Qt::AlignLeading);
    cells->addWidget(settingsGridLabel(QStringLiteral("Prototype")), 2, 0);
    cells->addWidget(prototypeChoice, 2, 1, Qt::AlignLeading);
    if (fixed && !detail.resolution) {
        auto *note = new ThemedLabel(QStringLiteral("Becomes and Prototype are fixed once the outcome is proposed."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(11));
        note->setObjectName(QStringLiteral("settingsFixedNote"));
        cells->addWidget(note, 3, 1);
    }
    cells->setColumnStretch(2, 1);
    grid->setEnabled(!detail.resolution);
    return grid;
}

} // namespace quorl
