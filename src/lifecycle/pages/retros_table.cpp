#include "lifecycle/pages/retros_table.h"

#include "app/model/app_model.h"
#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/plans/retro_state.h"
#include "lifecycle/pages/retro_tick.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

StatusTone retrosTone(RetroState state)
{
    return state == RetroState::writing ? StatusTone::working : StatusTone::you;
}

} // namespace

RetrosTable::RetrosTable(AppModel &model, std::shared_ptr<ProjectStore> store, std::vector<RetroRow> rows,
                         std::function<void(const RetroRow &)> open, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store))
{
    setObjectName(QStringLiteral("retrosTable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (rows.empty()) {
        auto *line = new ThemedLabel(QStringLiteral("No epic is ready yet"), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(14.4));
        line->setObjectName(QStringLiteral("noRetros"));
        column->addWidget(line);
        return;
    }
    const auto leading = Qt::AlignLeft | Qt::AlignVCenter;
    m_table = new LifecycleTable({{QStringLiteral("Epic"), leading, true},
                                  {QStringLiteral("Ready"), leading, false},
                                  {QStringLiteral("Status"), leading, false}},
                                 true);
    auto shared = std::make_shared<const std::vector<RetroRow>>(std::move(rows));
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(shared->size());
    tableRows.id = [shared](int row) { return (*shared)[std::size_t(row)].id.toString(); };
    tableRows.muted = [shared](int row) { return (*shared)[std::size_t(row)].closedAt.has_value(); };
    tableRows.cells = [this, shared](int row) {
        const RetroRow &retro = (*shared)[std::size_t(row)];
        const std::optional<QString> verdict
            = retro.verdict ? std::optional<QString>(QString::fromStdString(*retro.verdict)) : std::nullopt;
        return std::vector<QWidget *>{
            new TableTitle(QString::fromStdString(retro.title), verdict,
                           retro.closedAt ? QFont::Normal : QFont::Medium),
            new TableSecondary(QString::fromStdString(WorkFormat::date(retro.readyAt)), std::nullopt),
            status(retro),
        };
    };
    tableRows.select = [shared, open = std::move(open)](int row) {
        if (open)
            open((*shared)[std::size_t(row)]);
    };
    m_table->setRows(std::move(tableRows));
    column->addWidget(m_table);
}

QWidget *RetrosTable::status(const RetroRow &row) const
{
    if (row.standing)
        return new StatusPill(QString::fromStdString(title(*row.standing)), retrosTone(*row.standing), false);
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("retroControls"));
    auto *line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(qRound(controlSpacing));
    const bool closed = row.closedAt.has_value();
    if (!closed)
        line->addWidget(new ProjectManagerCommand(QStringLiteral("Act on it"), RetroActions::actRequest(row.title),
                                                  false),
                        0, Qt::AlignVCenter);
    line->addWidget(new RetroTick(closed,
                                  [model = m_model, store = m_store, epic = row.id, closed] {
                                      if (model)
                                          RetroActions::tick(epic, !closed, store, *model);
                                  }),
                    0, Qt::AlignVCenter);
    return controls;
}

} // namespace quorl
