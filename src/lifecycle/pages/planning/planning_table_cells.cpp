#include "lifecycle/pages/planning/planning_table_cells.h"

#include "lifecycle/views/input_chip.h"
#include "lifecycle/views/lifecycle_chips.h"
#include "lifecycle/views/lifecycle_style.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/planning_snapshot.h"
#include "lifecycle/views/planning_stage_bar.h"
#include "lifecycle/views/priority_bars.h"
#include "lifecycle/views/status_pill.h"
#include "lifecycle/views/table_cells.h"
#include "lifecycle/views/themed_label.h"
#include "platform/quorl_theme.h"

#include <QHBoxLayout>

#include <cmath>

namespace quorl {
namespace {

QString planningText(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : QString();
}

QWidget *planningPriorityCell(ItemPriority priority)
{
    auto *box = new QWidget;
    box->setFixedSize(int(std::lround(62.4)), 11);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new PriorityBars(priority), 0, Qt::AlignCenter);
    return box;
}

QWidget *planningItemCell(const PlanningRow &row)
{
    auto *cell = new QWidget;
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(int(std::lround(9.6)));
    auto *title = new ThemedLabel(QString::fromStdString(row.title), LifecycleStyle::foreground,
                                  QuorlTheme::font(15.6, QFont::Medium));
    title->setObjectName(QStringLiteral("itemTitle"));
    title->setWordWrap(true);
    line->addWidget(title, 1);
    if (row.mark) {
        auto *mark = new LifecycleMark(*row.mark, 8);
        mark->setToolTip(planningText(row.markHelp));
        line->addWidget(mark, 0, Qt::AlignVCenter);
    }
    if (row.location) {
        if (const auto *proof = std::get_if<ItemLocation::ProofOfConcept>(&row.location->place)) {
            auto *chip = new LifecycleParts::AttentionChip(QStringLiteral("PoC"), QStringLiteral("flask"));
            chip->setObjectName(QStringLiteral("proofOfConcept"));
            chip->setToolTip(QString::fromStdString(proof->help));
            line->addWidget(chip, 0, Qt::AlignVCenter);
        }
    }
    return cell;
}

QWidget *planningWaitingCell(const PlanningRow &row)
{
    if (!row.waiting)
        return new QWidget;
    const std::optional<QString> surface =
        row.waiting->surface ? std::optional<QString>(QString::fromStdString(*row.waiting->surface)) : std::nullopt;
    auto *chip = new InputChip(row.waiting->kind, surface, true, std::nullopt, false, std::nullopt);
    chip->setToolTip(planningText(row.waitingHelp));
    return chip;
}

} // namespace

std::vector<LifecycleColumn> planningColumns()
{
    return {{QStringLiteral("Priority")},
            {QStringLiteral("Item"), Qt::AlignLeft | Qt::AlignVCenter, true},
            {QStringLiteral("Source")},
            {QStringLiteral("Stage")},
            {QStringLiteral("Outcome")},
            {QStringLiteral("Waiting on")}};
}

std::vector<QWidget *> planningCells(const PlanningRow &row)
{
    auto *source = new TableSecondary(QString::fromStdString(row.source.list), QString::fromStdString(row.source.symbol));
    source->setToolTip(QString::fromStdString(row.source.help));
    return {planningPriorityCell(row.priority),
            planningItemCell(row),
            source,
            new PlanningStageBar(row.stage, StageBarForm::short_),
            new TableSecondary(planningText(row.outcome), std::nullopt),
            planningWaitingCell(row)};
}

} // namespace quorl
