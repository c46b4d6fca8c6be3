#include "lifecycle/views/lifecycle_table.h"

#include "lifecycle/views/lifecycle_table_row_view.h"
#include "platform/theme/quorl_theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace quorl {

ColumnWidths LifecycleTable::allocated() const
{
    const bool flexible = std::any_of(m_columns.begin(), m_columns.end(), [](const auto &c) { return c.flexible; });
    return TableWidths::allocate(m_widths, m_tableWidth, flexible);
}

std::vector<std::pair<double, double>> LifecycleTable::columnSpans() const
{
    const ColumnWidths fitted = allocated();
    const double available = width() - (m_rows.menu ? actionsWidth : 0);
    double fixed = 0;
    int flexible = 0;
    std::vector<double> widths(m_columns.size(), 0);
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].flexible) {
            ++flexible;
            continue;
        }
        const auto found = fitted.find(int(column));
        widths[column] = found != fitted.end() ? found->second : 0;
        fixed += widths[column];
    }
    const double share = flexible ? std::max(0.0, available - fixed) / flexible : 0;
    std::vector<std::pair<double, double>> spans;
    double x = 0;
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        const double width = m_columns[column].flexible ? share : widths[column];
        spans.emplace_back(x, width);
        x += width;
    }
    return spans;
}

double LifecycleTable::naturalRowHeight() const
{
    return QFontMetricsF(QuorlTheme::font(15.6)).height() + 2 * rowPadding;
}

void LifecycleTable::keepHeightsFor(const Rows &rows)
{
    const std::vector<double> before = std::exchange(m_heightsBefore, {});
    if (!m_rows.id || !rows.id)
        return;
    // Of the rows made and of those that stood at a height kept so: the
    // person may have scrolled far from either since. A list set again
    // mostly holds the same rows in the same places, so each is looked for
    // at its own place first and the new list is searched only for those
    // that moved: a reload of thousands of rows asks for few identities.
    std::vector<double> kept(std::size_t(std::max(0, rows.count)), 0);
    std::unordered_map<QString, double> moved;
    bool any = false;
    for (std::size_t row = 0; row < m_made.size(); ++row) {
        if (!m_made[row] && (row >= before.size() || before[row] <= 0))
            continue;
        any = true;
        const QString id = m_made[row] ? m_made[row]->id() : m_rows.id(int(row));
        const double height = m_lines[std::size_t(m_lineOfRow[row])].height;
        if (row < kept.size() && rows.id(int(row)) == id)
            kept[row] = height;
        else
            moved.emplace(id, height);
    }
    for (std::size_t row = 0; row < kept.size() && !moved.empty(); ++row) {
        if (kept[row] > 0)
            continue;
        if (const auto found = moved.find(rows.id(int(row))); found != moved.end()) {
            kept[row] = found->second;
            moved.erase(found);
        }
    }
    if (any)
        m_heightsBefore = std::move(kept);
}

void LifecycleTable::rebuildLines()
{
    m_lines.clear();
    m_lineOfRow.assign(m_made.size(), 0);
    m_lines.push_back({Line::Kind::header, 0});
    for (std::size_t section = 0; section < m_sections.size(); ++section) {
        if (m_sections[section].title)
            m_lines.push_back({Line::Kind::group, int(section)});
        for (const int row : m_sections[section].rows) {
            m_lineOfRow[std::size_t(row)] = int(m_lines.size());
            m_lines.push_back({Line::Kind::row, row});
        }
    }
    place();
    // New groups may stand where the old ones stood, under other titles.
    update();
}

void LifecycleTable::place()
{
    const auto spans = columnSpans();
    std::vector<std::pair<double, double>> before;
    before.reserve(m_lines.size());
    for (const Line &line : m_lines)
        before.emplace_back(line.top, line.height);
    // Heights measured at other column widths tell nothing of these.
    if (spans != m_placedSpans && !m_placedSpans.empty())
        m_heightsBefore.clear();
    // A row not made yet stands at the height it was made at in the list
    // before, else at the mean height of the rows made and of those: so a
    // list set again keeps its height while its rows are made anew.
    std::vector<double> heights(m_made.size(), 0);
    double total = 0;
    int counted = 0;
    for (std::size_t index = 0; index < m_made.size(); ++index) {
        if (RowView *view = m_made[index])
            heights[index] = view->measuredHeight(spans);
        else if (index < m_heightsBefore.size())
            heights[index] = m_heightsBefore[index];
        if (heights[index] > 0) {
            total += heights[index];
            ++counted;
        }
    }
    const double estimate = counted ? std::round(total / counted) : std::round(naturalRowHeight());
    double top = 0;
    for (Line &line : m_lines) {
        line.top = top;
        switch (line.kind) {
        case Line::Kind::header:
            line.height = std::ceil(m_headerHeight);
            break;
        case Line::Kind::group:
            line.height = std::ceil(m_groupHeight);
            break;
        case Line::Kind::row:
            if (RowView *view = m_made[std::size_t(line.index)]) {
                line.height = heights[std::size_t(line.index)];
                view->place(QRect(0, int(std::lround(top)), width(), int(line.height)), spans);
            } else {
                const double before = heights[std::size_t(line.index)];
                line.height = before > 0 ? before : estimate;
            }
            break;
        }
        top += line.height;
    }
    followLinesInTabOrder();
    updateGeometry();
    // Other column widths move the header's titles too.
    if (spans != m_placedSpans) {
        m_placedSpans = spans;
        update();
    } else {
        repaintMoved(before);
    }
}

void LifecycleTable::repaintMoved(const std::vector<std::pair<double, double>> &before)
{
    // Rows made while scrolling move only the lines below them: what lies
    // above is drawn already, and drawing the whole view again on every
    // step would cost as much as making the rows.
    std::size_t first = 0;
    while (first < m_lines.size() && before[first] == std::pair(m_lines[first].top, m_lines[first].height))
        ++first;
    if (first == m_lines.size())
        return;
    const double bottom
        = std::max(before.back().first + before.back().second, m_lines.back().top + m_lines.back().height);
    const int top = int(std::floor(m_lines[first].top));
    update(QRect(0, top, width(), int(std::ceil(bottom)) - top + 1));
}

int LifecycleTable::heightForWidth(int) const
{
    if (m_lines.empty())
        return 0;
    return int(std::ceil(m_lines.back().top + m_lines.back().height));
}

QSize LifecycleTable::sizeHint() const
{
    double width = m_rows.menu ? actionsWidth : 0;
    for (const auto &[column, natural] : m_widths)
        width += natural;
    return {int(std::ceil(width)), heightForWidth(0)};
}

QSize LifecycleTable::minimumSizeHint() const
{
    return {0, heightForWidth(0)};
}

void LifecycleTable::learnWidth(double width)
{
    const double learned = width - (m_rows.menu ? actionsWidth : 0);
    if (TableWidths::moved(m_tableWidth, learned))
        m_tableWidth = learned;
}

} // namespace quorl
