#include "lifecycle/views/lifecycle_table.h"

#include "lifecycle/views/lifecycle_table_row_view.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quorl {

void LifecycleTable::measure(RowView &view)
{
    // Rows with looks were all measured when they were set.
    if (m_rows.look)
        return;
    ColumnWidths report;
    for (std::size_t column = 0; column < view.cells().size(); ++column) {
        const QWidget *cell = view.cells()[column];
        if (cell && !m_columns[column].flexible)
            report[int(column)] = cell->sizeHint().width() + 2 * padding;
    }
    TableWidths::combine(m_widths, report);
}

void LifecycleTable::startMeasuring()
{
    m_measuring = headerWidths();
    m_measuredRows = 0;
    // The looks of the rows set before stay for the rows that show them
    // again until these are measured; of a list set before that, only
    // what it passed on to the rows before.
    m_earlierLooks = std::move(m_rowLooks);
    m_rowLooks.assign(std::size_t(m_rows.count) * m_columns.size(), unmeasured);
    measureSlice();
    if (m_measuredRows == m_rows.count) {
        m_widths = std::move(m_measuring);
        std::vector<int>().swap(m_earlierLooks);
        return;
    }
    // Until every row is measured, no column is narrower than it was, so a
    // list that shows what the last one did keeps its columns still.
    TableWidths::combine(m_widths, m_measuring);
    m_measureMore->start();
}

void LifecycleTable::measureMore()
{
    measureSlice();
    if (m_measuredRows < m_rows.count) {
        m_measureMore->start();
        return;
    }
    std::vector<int>().swap(m_earlierLooks);
    if (m_measuring == m_widths)
        return;
    m_widths = std::move(m_measuring);
    place();
}

void LifecycleTable::measureSlice()
{
    // Measured as the rows' own cells are: inside the table, at their
    // natural size, never shown.
    QWidget measuring(this);
    measuring.hide();
    const std::size_t stride = m_columns.size();
    m_lookPlaces.resize(stride);
    m_lookWidths.resize(stride);
    const std::size_t earlierRows = stride ? m_earlierLooks.size() / stride : 0;
    // A row that shows what a row before did takes that row's places; only
    // the others are asked for their looks, each found once a row in its
    // column's own table. The slice's widths go into the table's at its
    // end: at tens of thousands of rows the look-ups were most of a
    // rebuild.
    std::vector<std::optional<double>> widest(stride);
    std::vector<std::pair<std::size_t, QString>> unseen;
    int asked = 0;
    const int last = std::min(m_rows.count, m_measuredRows + keptAtOnce);
    int row = m_measuredRows;
    for (; row < last && asked < measuredAtOnce; ++row) {
        int *places = m_rowLooks.data() + std::size_t(row) * stride;
        const std::optional<int> was = m_rows.was ? m_rows.was(row) : std::nullopt;
        const int *before = was && *was >= 0 && std::size_t(*was) < earlierRows
                                ? m_earlierLooks.data() + std::size_t(*was) * stride
                                : nullptr;
        if (before && (stride == 0 || before[0] != unmeasured)) {
            std::copy(before, before + stride, places);
        } else {
            ++asked;
            lookAt(row, places, measuring, unseen);
        }
        for (std::size_t column = 0; column < stride; ++column)
            if (places[column] >= 0)
                if (const std::optional<double> &width = m_lookWidths[column][std::size_t(places[column])])
                    widest[column] = std::max(widest[column].value_or(*width), *width);
    }
    m_measuredRows = row;
    for (std::size_t column = 0; column < stride; ++column)
        if (widest[column]) {
            const auto [place, added] = m_measuring.emplace(int(column), *widest[column]);
            if (!added)
                place->second = std::max(place->second, *widest[column]);
        }
}

void LifecycleTable::lookAt(int row, int *places, QWidget &measuring,
                            std::vector<std::pair<std::size_t, QString>> &unseen)
{
    unseen.clear();
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].flexible) {
            places[column] = noLook;
            continue;
        }
        QString look = m_rows.look(row, int(column));
        const std::unordered_map<QString, int> &known = m_lookPlaces[column];
        if (const auto found = known.find(look); found != known.end())
            places[column] = found->second;
        else
            unseen.emplace_back(column, std::move(look));
    }
    if (unseen.empty())
        return;
    // The row's cells are made only for a look none before it had.
    std::vector<QWidget *> cells = m_rows.cells ? m_rows.cells(row) : std::vector<QWidget *>();
    for (auto &[column, look] : unseen) {
        QWidget *cell = column < cells.size() ? cells[column] : nullptr;
        if (cell)
            cell->setParent(&measuring);
        std::vector<std::optional<double>> &widths = m_lookWidths[column];
        places[column] = int(widths.size());
        widths.push_back(cell ? std::optional<double>(cell->sizeHint().width() + 2 * padding) : std::nullopt);
        m_lookPlaces[column].emplace(std::move(look), places[column]);
    }
    for (QWidget *cell : cells)
        delete cell;
}

} // namespace quorl
