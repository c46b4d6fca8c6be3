#include "lifecycle/pages/planning/planning_table_cells.h"

#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/views/bars/planning_stage_bar.h"
#include "lifecycle/views/bars/priority_bars.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/lifecycle_table.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/measured_part.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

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

// The title at its own width, wrapping only when the column is narrower,
// with the marks right after it rather than at the column's far end.
class PlanningTitleRow final : public QWidget {
public:
    explicit PlanningTitleRow(const QString &text)
        : m_title(new ThemedLabel(text, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::Medium), this))
    {
        m_title->setObjectName(QStringLiteral("itemTitle"));
        m_title->setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void addTrailing(QWidget *widget)
    {
        widget->setParent(this);
        m_trailing.push_back(widget);
    }

    QSize sizeHint() const override
    {
        return {naturalTitleWidth() + trailingWidth(), heightForWidth(naturalTitleWidth() + trailingWidth())};
    }
    QSize minimumSizeHint() const override { return {trailingWidth() + 40, m_title->minimumSizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int height = m_title->heightForWidth(titleWidth(width));
        for (QWidget *widget : m_trailing)
            height = std::max(height, trailingSize(*widget).height());
        return height;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int titleAt = titleWidth(width());
        const int titleHeight = m_title->heightForWidth(titleAt);
        m_title->setGeometry(0, (height() - titleHeight) / 2, titleAt, titleHeight);
        int x = titleAt;
        for (QWidget *widget : m_trailing) {
            const QSize size = trailingSize(*widget);
            x += spacing();
            widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width();
        }
    }

private:
    static int spacing() { return int(std::lround(9.6)); }
    // A mark has a fixed size and no size hint of its own.
    static QSize trailingSize(const QWidget &widget) { return widget.sizeHint().expandedTo(widget.minimumSize()); }
    int naturalTitleWidth() const
    {
        return int(std::ceil(QFontMetricsF(m_title->font()).horizontalAdvance(m_title->text()))) + 2;
    }
    int trailingWidth() const
    {
        int total = 0;
        for (QWidget *widget : m_trailing)
            total += spacing() + trailingSize(*widget).width();
        return total;
    }
    int titleWidth(int width) const { return std::max(1, std::min(naturalTitleWidth(), width - trailingWidth())); }

    ThemedLabel *m_title;
    std::vector<QWidget *> m_trailing;
};

QWidget *planningItemCell(const PlanningRow &row)
{
    auto *cell = new PlanningTitleRow(measuredPart(QString::fromStdString(row.title), 2));
    if (row.mark) {
        auto *mark = new LifecycleMark(*row.mark, 8);
        mark->setToolTip(planningText(row.markHelp));
        cell->addTrailing(mark);
    }
    if (row.location) {
        if (const auto *proof = std::get_if<ItemLocation::ProofOfConcept>(&row.location->place)) {
            auto *chip = new LifecycleParts::AttentionChip(QStringLiteral("PoC"), QStringLiteral("flask"));
            chip->setObjectName(QStringLiteral("proofOfConcept"));
            chip->setToolTip(QString::fromStdString(proof->help));
            cell->addTrailing(chip);
        }
    }
    return cell;
}

QWidget *planningWaitingCell(const PlanningRow &row)
{
    // A planner that never got going is what the item waits on first.
    if (row.startFailure) {
        // Cut with an ellipsis when the column is narrowed; the tooltip
        // holds the words whole.
        auto *failed = new ElidedLabel(QStringLiteral("Planner could not start"), LifecycleStyle::destructive,
                                       QuorlTheme::font(12, QFont::Medium));
        failed->setObjectName(QStringLiteral("plannerStartFailure"));
        failed->setToolTip(QString::fromStdString("The planner could not start: " + row.startFailure->cause));
        return failed;
    }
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

namespace {

// Each part of a key ends with a mark no text of the record holds, so that
// no two rows' parts run together into one key.
void planningKeyPart(QString &key, const std::string &text)
{
    key += QString::fromStdString(text);
    key += QChar(0x1f);
}

void planningKeyPart(QString &key, const std::optional<std::string> &text)
{
    planningKeyPart(key, text ? "+" + *text : std::string());
}

void planningKeyPart(QString &key, long long number)
{
    planningKeyPart(key, std::to_string(number));
}

} // namespace

QString planningKey(const PlanningRow &row)
{
    // Every field the cells, their tooltips and the row's name read; the
    // rank and the source's kind order and group the rows but show in none.
    QString key = row.id.toString(QUuid::WithoutBraces);
    key += QChar(0x1f);
    planningKeyPart(key, row.title);
    planningKeyPart(key, int(row.priority));
    planningKeyPart(key, row.mark ? int(*row.mark) : -1);
    planningKeyPart(key, row.markHelp);
    planningKeyPart(key, row.waiting ? int(row.waiting->kind) : -1);
    if (row.waiting) {
        planningKeyPart(key, row.waiting->surface);
        planningKeyPart(key, row.waiting->input ? row.waiting->input->toString().toStdString() : std::string());
        planningKeyPart(key, int(row.waiting->soon));
        planningKeyPart(key, row.waiting->word);
    }
    planningKeyPart(key, row.waitingHelp);
    planningKeyPart(key, row.location ? int(row.location->place.index()) : -1);
    if (row.location) {
        if (const auto *proof = std::get_if<ItemLocation::ProofOfConcept>(&row.location->place)) {
            planningKeyPart(key, proof->help);
        } else if (const auto *surface = std::get_if<ItemLocation::OnSurface>(&row.location->place)) {
            planningKeyPart(key, surface->name);
            planningKeyPart(key, int(surface->kind));
            planningKeyPart(key, surface->help);
        }
    }
    planningKeyPart(key, row.source.symbol);
    planningKeyPart(key, row.source.list);
    planningKeyPart(key, row.source.help);
    planningKeyPart(key, (long long)row.stage.size());
    for (const PlanningStageSegment &segment : row.stage) {
        planningKeyPart(key, segment.name);
        planningKeyPart(key, int(segment.state));
        planningKeyPart(key, segment.label);
        planningKeyPart(key, int(segment.isCurrent));
    }
    planningKeyPart(key, row.outcome);
    planningKeyPart(key, row.startFailure ? std::optional(row.startFailure->cause) : std::nullopt);
    return key;
}

QString planningLook(const PlanningRow &row, int column)
{
    switch (column) {
    case 2:
        return QString::fromStdString(row.source.list + "\n" + row.source.symbol);
    case 3: {
        const auto current = std::find_if(row.stage.begin(), row.stage.end(),
                                          [](const PlanningStageSegment &segment) { return segment.isCurrent; });
        const int state = current == row.stage.end() ? -1 : int(current->state);
        return QString::number(state) + QLatin1Char('\n')
               + QString::fromStdString(PlanningStageBar::nowText(row.stage));
    }
    case 4:
        return planningText(row.outcome);
    case 5:
        // The failure's words stand before any waiting, as the cell shows
        // them; a row with neither has an empty cell.
        if (row.startFailure)
            return QStringLiteral("start failure");
        return row.waiting ? QString::number(int(row.waiting->kind)) + QStringLiteral("\n")
                                 + planningText(row.waiting->surface)
                           : QString();
    default:
        // The priority's box is of one size.
        return QString();
    }
}

namespace {

// The items shown before, with the place of each id, found only once an
// item stands elsewhere than it stood.
struct PlanningEarlierRows {
    std::shared_ptr<const std::vector<PlanningRow>> rows;
    IdMap<int> places;
    bool placed = false;

    std::optional<int> placeOf(const PlanningRow &row, std::size_t at)
    {
        const std::vector<PlanningRow> &before = *rows;
        if (at < before.size() && before[at].id == row.id)
            return before[at] == row ? std::optional<int>(int(at)) : std::nullopt;
        if (!placed) {
            places.reserve(before.size());
            for (std::size_t place = 0; place < before.size(); ++place)
                places.emplace(before[place].id, int(place));
            placed = true;
        }
        const auto found = places.find(row.id);
        if (found == places.end() || !(before[std::size_t(found->second)] == row))
            return std::nullopt;
        return found->second;
    }
};

} // namespace

LifecycleTable::Rows planningTableRows(std::shared_ptr<const std::vector<PlanningRow>> shown,
                                       std::shared_ptr<const std::vector<PlanningRow>> earlier)
{
    LifecycleTable::Rows table;
    if (earlier) {
        auto before = std::make_shared<PlanningEarlierRows>();
        before->rows = std::move(earlier);
        table.was = [shown, before](int row) { return before->placeOf((*shown)[std::size_t(row)], std::size_t(row)); };
    }
    table.count = int(shown->size());
    table.id = [shown](int row) { return (*shown)[std::size_t(row)].id.toString(); };
    table.cells = [shown](int row) { return planningCells((*shown)[std::size_t(row)]); };
    table.look = [shown](int row, int column) { return planningLook((*shown)[std::size_t(row)], column); };
    table.key = [shown](int row) { return planningKey((*shown)[std::size_t(row)]); };
    table.muted = [](int) { return false; };
    table.name = [shown](int row) { return QString::fromStdString((*shown)[std::size_t(row)].title); };
    return table;
}

} // namespace quorl
