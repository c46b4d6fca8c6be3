#include "lifecycle/views/lifecycle_table.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace quorl {

namespace {

constexpr double ruleOpacity = 0.6;
constexpr double groupPadding = 6.72;
constexpr double groupSpacing = 7.2;
constexpr double headerOpacity = 0.5;
constexpr double groupOpacity = 0.25;
constexpr double hoverOpacity = 0.5;

QFont headerFont()
{
    return QuorlTheme::font(11, QFont::Medium);
}

QFont groupFont(bool title)
{
    return QuorlTheme::font(11, title ? QFont::DemiBold : QFont::Normal);
}

bool fillsWidth(const QWidget &cell)
{
    return cell.hasHeightForWidth() || (cell.sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
}

} // namespace

// One row: its cells at their columns and, with a menu, the actions
// button. The whole cells area is one click target; the row reports the
// pointer's coming and going to its table.
class LifecycleTable::RowView final : public QWidget {
public:
    RowView(LifecycleTable &table, int index) : QWidget(&table), m_table(table), m_index(index)
    {
        m_id = table.m_rows.id ? table.m_rows.id(index) : QString::number(index);
        const bool named = table.m_interactive && table.m_rows.select && table.m_rows.name;
        if (named)
            announceAsRow(*this, table.m_rows.name(index), [this] { m_table.m_rows.select(m_index); });
        else
            setAccessibleName(readName(index));
        setAttribute(Qt::WA_Hover);
        makeCells();
        follow();
        if (table.m_rows.menu)
            m_actions = new LifecycleParts::MoreMenu(
                QStringLiteral("Actions"), [this](QMenu &menu) { m_table.m_rows.menu(m_index, menu); }, this);
        nameActions();
        if (table.m_interactive && table.m_rows.select)
            setCursor(Qt::PointingHandCursor);
        findTabStops();
    }

    int index() const { return m_index; }
    const QString &id() const { return m_id; }
    // What a screen reader reads the row by: its name, never its identity,
    // which is the record's id.
    QString readName(int index) const { return m_table.m_rows.name ? m_table.m_rows.name(index) : QString(); }
    const QString &key() const { return m_key; }

    // The same content shown at another place of the table's rows.
    void move(int index)
    {
        m_index = index;
        m_id = m_table.m_rows.id ? m_table.m_rows.id(index) : QString::number(index);
        setAccessibleName(readName(index));
        nameActions();
        follow();
    }

    // Every row has an actions button; a screen reader tells them apart by
    // the row each stands in.
    void nameActions()
    {
        const QString row = readName(m_index);
        if (m_actions)
            m_actions->setAccessibleName(row.isEmpty() ? QStringLiteral("Actions")
                                                       : QStringLiteral("Actions for %1").arg(row));
    }

    // The row shown at `index` of a new list with what that list says of
    // it, in this same widget: the keyboard focus on the row or its actions
    // stays where it is, ring and all, while the list around it is made
    // anew. A control of an old cell that had the focus hands it to the row.
    void refill(int index)
    {
        // The window's focus, which it keeps while another window is in
        // front and gives back as it comes forward again.
        const QWidget *focused = window()->focusWidget();
        bool inCell = false;
        for (QWidget *cell : m_cells)
            inCell = inCell || (cell && focused && (cell == focused || cell->isAncestorOf(focused)));
        for (QWidget *cell : m_cells)
            delete cell;
        m_cells.clear();
        m_index = index;
        makeCells();
        move(index);
        for (QWidget *cell : m_cells)
            if (cell && !cell->testAttribute(Qt::WA_WState_ExplicitShowHide))
                cell->show();
        if (m_actions)
            m_actions->raise();
        m_measuredAt.clear();
        m_laidOut = false;
        m_tabStops.clear();
        findTabStops();
        if (inCell && !m_tabStops.empty())
            m_tabStops.front()->setFocus(Qt::OtherFocusReason);
    }

    // The row's height at the column widths, measured again only when the
    // widths changed: placing a long table must not measure every row on
    // every step of a scroll.
    double measuredHeight(const std::vector<std::pair<double, double>> &spans)
    {
        if (spans != m_measuredAt) {
            m_measuredAt = spans;
            m_height = std::ceil(contentHeight(spans) + 2 * rowPadding);
            m_laidOut = false;
        }
        return m_height;
    }
    void place(const QRect &frame, const std::vector<std::pair<double, double>> &spans)
    {
        if (frame != geometry()) {
            const bool resized = frame.size() != size();
            setGeometry(frame);
            m_laidOut = m_laidOut && !resized;
        }
        if (!m_laidOut) {
            layoutCells(spans);
            m_laidOut = true;
        }
        // Shown only once at its place, so its cells lay their content out
        // once, at their own width.
        if (isHidden())
            show();
    }
    const std::vector<QWidget *> &cells() const { return m_cells; }
    LifecycleParts::MoreMenu *actions() const { return m_actions; }
    // What Tab reaches in the row, in its order: the row itself when it is
    // a list item, then its controls.
    const std::vector<QWidget *> &tabStops() const { return m_tabStops; }

    // The content's height at the column widths.
    double contentHeight(const std::vector<std::pair<double, double>> &spans) const
    {
        double tallest = 0;
        for (std::size_t column = 0; column < m_cells.size(); ++column) {
            const QWidget *cell = m_cells[column];
            if (!cell)
                continue;
            const int inner = std::max(0, int(std::floor(spans[column].second - 2 * padding)));
            const int height = cell->hasHeightForWidth() ? cell->heightForWidth(inner) : cell->sizeHint().height();
            tallest = std::max(tallest, double(height));
        }
        if (m_actions)
            tallest = std::max(tallest, double(m_actions->sizeHint().height()));
        return tallest;
    }

    void layoutCells(const std::vector<std::pair<double, double>> &spans)
    {
        const double inner = height() - 2 * rowPadding;
        for (std::size_t column = 0; column < m_cells.size(); ++column) {
            QWidget *cell = m_cells[column];
            if (!cell)
                continue;
            const auto [left, width] = spans[column];
            const double available = std::max(0.0, width - 2 * padding);
            const Qt::Alignment alignment = m_table.m_columns[column].alignment;
            // A flexible column's leading content takes the width it is
            // offered, so what it cuts or wraps uses all of it.
            const bool fills = fillsWidth(*cell) || (m_table.m_columns[column].flexible &&
                                                     !(alignment & (Qt::AlignRight | Qt::AlignHCenter)));
            const double cellWidth = fills ? available : std::min(available, double(cell->sizeHint().width()));
            const double cellHeight =
                std::min(inner, double(cell->hasHeightForWidth() ? cell->heightForWidth(int(cellWidth))
                                                                 : cell->sizeHint().height()));
            double x = left + padding;
            if (alignment & Qt::AlignRight)
                x += available - cellWidth;
            else if (alignment & Qt::AlignHCenter)
                x += (available - cellWidth) / 2;
            double y = rowPadding;
            if (alignment & Qt::AlignBottom)
                y += inner - cellHeight;
            else if (!(alignment & Qt::AlignTop))
                y += (inner - cellHeight) / 2;
            cell->setGeometry(QRectF(x, y, cellWidth, cellHeight).toRect());
        }
        if (m_actions) {
            const double left = width() - actionsWidth;
            m_actions->move(int(std::lround(left + (actionsWidth - m_actions->width()) / 2)),
                            (height() - m_actions->height()) / 2);
        }
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_table.entered(m_id);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_table.left(m_id);
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool inCells = event->position().x() < width() - (m_actions ? actionsWidth : 0);
        if (event->button() == Qt::LeftButton && inCells && m_table.m_interactive && m_table.m_rows.select &&
            rect().contains(event->position().toPoint())) {
            m_table.m_rows.select(m_index);
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // As in a desktop list, Up and Down go from row to row.
        const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
        if (step && event->modifiers() == Qt::NoModifier && m_table.focusRowBeside(m_index, step)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!m_actions)
            return QWidget::contextMenuEvent(event);
        QMenu menu(this);
        m_actions->fill(menu);
        if (!menu.isEmpty())
            menu.exec(event->globalPos());
        event->accept();
    }

private:
    void makeCells()
    {
        m_key = m_table.m_rows.key ? m_table.m_rows.key(m_index) : QString();
        if (m_table.m_rows.cells)
            m_cells = m_table.m_rows.cells(m_index);
        // Cells beyond the columns are not shown.
        while (m_cells.size() > m_table.m_columns.size()) {
            delete m_cells.back();
            m_cells.pop_back();
        }
        for (QWidget *cell : m_cells)
            if (cell)
                cell->setParent(this);
    }

    // The row itself when it takes the focus, then its cells' controls in
    // the cells' order, then its actions.
    void findTabStops()
    {
        const auto add = [this](QWidget *part) {
            if (!part)
                return;
            if (part->focusPolicy() != Qt::NoFocus)
                m_tabStops.push_back(part);
            for (QWidget *control : part->findChildren<QWidget *>())
                if (control->focusPolicy() != Qt::NoFocus)
                    m_tabStops.push_back(control);
        };
        if (focusPolicy() != Qt::NoFocus)
            m_tabStops.push_back(this);
        for (QWidget *cell : m_cells)
            add(cell);
        add(m_actions);
    }

    // Cells draw their own colours; a title follows the row's.
    void follow()
    {
        const bool muted = m_table.m_rows.muted && m_table.m_rows.muted(m_index);
        for (QWidget *cell : m_cells)
            if (auto *title = qobject_cast<TableTitle *>(cell))
                title->setMuted(muted);
    }

    LifecycleTable &m_table;
    int m_index;
    QString m_id;
    QString m_key;
    std::vector<std::pair<double, double>> m_measuredAt;
    double m_height = 0;
    bool m_laidOut = false;
    std::vector<QWidget *> m_cells;
    LifecycleParts::MoreMenu *m_actions = nullptr;
    std::vector<QWidget *> m_tabStops;
};

LifecycleTable::LifecycleTable(std::vector<LifecycleColumn> columns, bool interactive, QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns)), m_interactive(interactive)
{
    setObjectName(QStringLiteral("lifecycleTable"));
    // Growing as its rows are made, the table draws again only where its
    // lines moved, not all that shows.
    setAttribute(Qt::WA_StaticContents);
    // As tall as its rows, never stretched below them.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    const QFontMetricsF header(headerFont());
    m_headerHeight = header.height() + 2 * headerPadding;
    m_groupHeight = QFontMetricsF(groupFont(true)).height() + 2 * groupPadding;
    m_widths = headerWidths();
    // A timer of no interval, not a queued call, so that the events that
    // came meanwhile, a paint among them, are handled first.
    m_below = new QTimer(this);
    m_below->setSingleShot(true);
    m_below->setInterval(0);
    connect(m_below, &QTimer::timeout, this, &LifecycleTable::makeRowsBelow);
    m_measureMore = new QTimer(this);
    m_measureMore->setSingleShot(true);
    m_measureMore->setInterval(0);
    connect(m_measureMore, &QTimer::timeout, this, &LifecycleTable::measureMore);
    rebuildLines();
}

ColumnWidths LifecycleTable::headerWidths() const
{
    const QFontMetricsF header(headerFont());
    ColumnWidths widths;
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        if (!m_columns[column].flexible)
            widths[int(column)] = header.horizontalAdvance(m_columns[column].title) + 2 * padding;
    return widths;
}

LifecycleTable::~LifecycleTable() = default;

void LifecycleTable::setRows(Rows rows)
{
    // The row the keyboard is on stays through a new list that still holds
    // it: deleting it would leave the window with no focus, so that the
    // next Shift+Tab went to the window's last control. So too while a
    // window it opened is in front, whose closing gives the keyboard back
    // to the window's own focus.
    RowView *focused = nullptr;
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus))
        for (RowView *view : m_made)
            if (view && (view == focus || view->isAncestorOf(focus)))
                focused = view;
    const int focusedLine = focused ? m_lineOfRow[std::size_t(focused->index())] : -1;
    keepHeightsFor(rows);
    const bool keyed = m_rows.key && rows.key;
    for (RowView *view : m_made)
        if (!view || view == focused)
            continue;
        else if (keyed)
            keepSpare(view);
        else
            delete view;
    if (!keyed) {
        for (RowView *view : m_spare)
            delete view;
        m_spare.clear();
    }
    m_made.clear();
    m_untabbed.clear();
    m_rows = std::move(rows);
    m_sections = TableGroups::sections(m_rows.count, m_rows.group);
    m_made.assign(std::size_t(std::max(0, m_rows.count)), nullptr);
    if (m_rows.look) {
        startMeasuring();
    } else {
        m_measureMore->stop();
        m_rowLooks.clear();
        m_earlierLooks.clear();
    }
    // A focused row the new list leaves out goes once the focus is on the
    // row now at its place.
    RowView *leaving = focused && !keepFocused(*focused) ? focused : nullptr;
    // Outside a scroll area the first screenful is made at once, whether
    // or not it shows yet; inside one, what comes into view.
    watchScrolling();
    if (!m_viewport)
        for (int index = 0; index < std::min(m_rows.count, eagerRows); ++index)
            if (!m_made[std::size_t(index)])
                make(index);
    rebuildLines();
    makeVisibleRows();
    if (leaving) {
        focusLine(focusedLine);
        delete leaving;
    }
}

bool LifecycleTable::focusRowBeside(int index, int step)
{
    if (index < 0 || std::size_t(index) >= m_lineOfRow.size())
        return false;
    for (int line = m_lineOfRow[std::size_t(index)] + step; line >= 0 && line < int(m_lines.size()); line += step) {
        if (m_lines[std::size_t(line)].kind != Line::Kind::row)
            continue;
        auto *view = static_cast<RowView *>(row(m_lines[std::size_t(line)].index));
        if (!view || view->tabStops().empty())
            return false;
        QWidget *stop = view->tabStops().front();
        stop->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Qt scrolls to what Tab reaches, not to what takes the focus so.
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
            if (auto *scroller = qobject_cast<QScrollArea *>(ancestor)) {
                scroller->ensureWidgetVisible(view, 0, 0);
                break;
            }
        return true;
    }
    return false;
}

void LifecycleTable::focusLine(int at)
{
    // The row at that line or the first below it, else the last above it;
    // with no row left, the table itself, from where Tab and Shift+Tab go
    // on to the controls around it.
    const Line *found = nullptr;
    for (const Line &line : m_lines)
        if (line.kind == Line::Kind::row && (!found || &line - m_lines.data() <= at))
            found = &line;
    for (std::size_t line = std::size_t(std::max(0, at)); line < m_lines.size() && found; ++line)
        if (m_lines[line].kind == Line::Kind::row) {
            found = &m_lines[line];
            break;
        }
    const int index = found ? found->index : -1;
    RowView *view = index >= 0 ? static_cast<RowView *>(row(index)) : nullptr;
    if (view && !view->tabStops().empty())
        view->tabStops().front()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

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

void LifecycleTable::followLinesInTabOrder()
{
    // Rows are made in the rows' order and as they come into view; Tab
    // reaches them as the lines show them, each group's rows together.
    // Only the rows made since the last time are put in their places, each
    // after the nearest made row above it: ordering every made row again
    // on each step of a long scroll took longer than making the new ones.
    if (m_untabbed.empty())
        return;
    const auto byLine = [this](int a, int b) { return m_lineOfRow[std::size_t(a)] < m_lineOfRow[std::size_t(b)]; };
    std::sort(m_untabbed.begin(), m_untabbed.end(), byLine);
    const auto first = std::find_if(m_untabbed.begin(), m_untabbed.end(),
                                    [this](int index) { return !m_made[std::size_t(index)]->tabStops().empty(); });
    // A new row above every ordered one would have to go before them,
    // which the tab chain cannot be told: all made rows are ordered anew.
    if (first != m_untabbed.end() && !tabStopAbove(*first) && hasOrderedTabStops()) {
        m_untabbed.clear();
        for (std::size_t index = 0; index < m_made.size(); ++index)
            if (m_made[index])
                m_untabbed.push_back(int(index));
        std::sort(m_untabbed.begin(), m_untabbed.end(), byLine);
    }
    for (const int index : m_untabbed) {
        const std::vector<QWidget *> &stops = m_made[std::size_t(index)]->tabStops();
        if (stops.empty())
            continue;
        QWidget *previous = tabStopAbove(index);
        if (!previous)
            previous = tabStopBeforeTable();
        for (QWidget *stop : stops) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    m_untabbed.clear();
}

bool LifecycleTable::hasOrderedTabStops() const
{
    std::vector<bool> pending(m_made.size(), false);
    for (const int index : m_untabbed)
        pending[std::size_t(index)] = true;
    for (std::size_t index = 0; index < m_made.size(); ++index)
        if (m_made[index] && !pending[index] && !m_made[index]->tabStops().empty())
            return true;
    return false;
}

QWidget *LifecycleTable::tabStopAbove(int index) const
{
    for (int line = m_lineOfRow[std::size_t(index)] - 1; line >= 0; --line) {
        const Line &above = m_lines[std::size_t(line)];
        const RowView *view = above.kind == Line::Kind::row ? m_made[std::size_t(above.index)] : nullptr;
        if (view && !view->tabStops().empty())
            return view->tabStops().back();
    }
    return nullptr;
}

// A row made after the window's other parts joins the end of its tab
// chain: the topmost goes after the control that stands before the table.
QWidget *LifecycleTable::tabStopBeforeTable() const
{
    for (QWidget *widget = previousInFocusChain(); widget != this && widget != window();
         widget = widget->previousInFocusChain())
        if (widget->focusPolicy() != Qt::NoFocus && !isAncestorOf(widget))
            return widget;
    return nullptr;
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

int LifecycleTable::madeRows() const
{
    return int(std::count_if(m_made.begin(), m_made.end(), [](const RowView *view) { return view != nullptr; }));
}

QWidget *LifecycleTable::row(int index)
{
    if (index < 0 || index >= m_rows.count)
        return nullptr;
    if (!m_made[std::size_t(index)]) {
        make(index);
        place();
    }
    return m_made[std::size_t(index)];
}

LifecycleTable::RowView *LifecycleTable::make(int index)
{
    RowView *view = takeSpare(index);
    if (!view) {
        view = new RowView(*this, index);
        dropSpares(view->id());
        // A spare row's widths were learnt when it was made.
        measure(*view);
    }
    m_made[std::size_t(index)] = view;
    m_untabbed.push_back(index);
    return view;
}

bool LifecycleTable::keepFocused(RowView &view)
{
    int index = 0;
    if (m_rows.id) {
        while (index < m_rows.count && m_rows.id(index) != view.id())
            ++index;
    } else {
        index = view.index();
    }
    if (index >= m_rows.count)
        return false;
    // A keyed row that shows the same is shown as it is; its widths were
    // learnt when it was made.
    if (m_rows.key && m_rows.key(index) == view.key()) {
        view.move(index);
    } else {
        view.refill(index);
        measure(view);
    }
    m_made[std::size_t(index)] = &view;
    m_untabbed.push_back(index);
    return true;
}

LifecycleTable::RowView *LifecycleTable::takeSpare(int index)
{
    if (m_spare.empty() || !m_rows.key)
        return nullptr;
    const QString key = m_rows.key(index);
    const auto found
        = std::find_if(m_spare.rbegin(), m_spare.rend(), [&key](const RowView *view) { return view->key() == key; });
    if (found == m_spare.rend())
        return nullptr;
    RowView *view = *found;
    m_spare.erase(std::next(found).base());
    view->move(index);
    return view;
}

void LifecycleTable::dropSpares(const QString &id)
{
    // A kept row of an earlier list that now shows otherwise would only
    // come back if the row went back to what it was: it goes now, so that
    // no hidden widget shows what the row no longer says.
    if (!m_rows.id)
        return;
    const auto stale = std::remove_if(m_spare.begin(), m_spare.end(), [&id](RowView *view) {
        if (view->id() != id)
            return false;
        delete view;
        return true;
    });
    m_spare.erase(stale, m_spare.end());
}

void LifecycleTable::keepSpare(RowView *view)
{
    view->hide();
    m_spare.push_back(view);
    if (m_spare.size() > spareRows) {
        delete m_spare.front();
        m_spare.erase(m_spare.begin());
    }
}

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

void LifecycleTable::makeVisibleRows()
{
    if (!isVisible() || m_lines.empty())
        return;
    if (!m_viewport) {
        makeRowsIn(rect());
        return;
    }
    // A screen beyond each edge is made ahead of the scrolling, so a step
    // of a page shows only rows made and laid out on the step before. The
    // screen above is made with what shows: its rows' real heights move
    // the lines below them, which would otherwise jump once drawn. The
    // screen below moves nothing in view, so it is made once the loop has
    // turned: making both screens at once held a list's first showing for
    // twice as long as making what shows.
    const QRect visible = shownArea();
    const int screen = m_viewport->height();
    makeRowsIn(visible.adjusted(0, -screen, 0, 0));
    if (!m_below->isActive() && hasUnmadeRowsIn(visible.adjusted(0, 0, 0, screen)))
        m_below->start();
}

void LifecycleTable::makeRowsBelow()
{
    if (!isVisible() || !m_viewport)
        return;
    const int screen = m_viewport->height();
    makeRowsIn(shownArea().adjusted(0, -screen, 0, screen));
}

QRect LifecycleTable::shownArea() const
{
    return QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rect());
}

bool LifecycleTable::unmadeIn(const Line &line, const QRect &area) const
{
    return line.kind == Line::Kind::row && !m_made[std::size_t(line.index)] && line.top + line.height >= area.top()
        && line.top <= area.bottom();
}

std::pair<std::size_t, std::size_t> LifecycleTable::linesNear(const QRect &area) const
{
    // The lines stand one below another: only those between the area's
    // edges are looked at, not every line of a long list.
    const auto first = std::partition_point(m_lines.begin(), m_lines.end(), [&area](const Line &line) {
        return line.top + line.height < area.top();
    });
    const auto end = std::partition_point(first, m_lines.end(), [&area](const Line &line) {
        return line.top <= area.bottom();
    });
    return {std::size_t(first - m_lines.begin()), std::size_t(end - m_lines.begin())};
}

bool LifecycleTable::hasUnmadeRowsIn(const QRect &area) const
{
    const auto [first, end] = linesNear(area);
    return std::any_of(m_lines.begin() + std::ptrdiff_t(first), m_lines.begin() + std::ptrdiff_t(end),
                       [this, &area](const Line &line) { return unmadeIn(line, area); });
}

void LifecycleTable::makeRowsIn(const QRect &area)
{
    // Made rows take their real heights and move the rest; a few rounds
    // settle it.
    for (int round = 0; round < 4; ++round) {
        bool madeAny = false;
        const auto [first, end] = linesNear(area);
        for (std::size_t at = first; at < end; ++at) {
            const Line &line = m_lines[at];
            if (!unmadeIn(line, area))
                continue;
            make(line.index);
            madeAny = true;
        }
        if (!madeAny)
            break;
        place();
    }
}

void LifecycleTable::learnWidth(double width)
{
    const double learned = width - (m_rows.menu ? actionsWidth : 0);
    if (TableWidths::moved(m_tableWidth, learned))
        m_tableWidth = learned;
}

void LifecycleTable::entered(const QString &id)
{
    if (!m_interactive)
        return;
    m_hovered = id;
    update();
}

void LifecycleTable::left(const QString &id)
{
    if (!m_interactive || m_hovered != id)
        return;
    m_hovered.reset();
    update();
}

void LifecycleTable::watchScrolling()
{
    QAbstractScrollArea *scroller = nullptr;
    for (QWidget *ancestor = parentWidget(); ancestor && !scroller; ancestor = ancestor->parentWidget())
        scroller = qobject_cast<QAbstractScrollArea *>(ancestor);
    QWidget *viewport = scroller ? scroller->viewport() : nullptr;
    if (viewport == m_viewport)
        return;
    if (m_scrollBar)
        m_scrollBar->disconnect(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = viewport;
    m_scrollBar = scroller ? scroller->verticalScrollBar() : nullptr;
    if (!scroller)
        return;
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleRows(); });
    viewport->installEventFilter(this);
}

bool LifecycleTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        makeVisibleRows();
    return QWidget::eventFilter(watched, event);
}

void LifecycleTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrolling();
    makeVisibleRows();
}

void LifecycleTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    learnWidth(width());
    place();
    // A new width moves the columns and the outline's right edge; a new
    // height alone was drawn where the lines moved.
    if (event->size().width() != event->oldSize().width())
        update();
    makeVisibleRows();
}

void LifecycleTable::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setClipPath(shape);
    const QColor rule = faded(LifecycleStyle::border.in(colours), ruleOpacity);
    const QRect exposed = event->rect();
    const auto spans = columnSpans();
    // Only the lines between the exposed part's edges can meet it.
    const auto first = std::partition_point(m_lines.begin(), m_lines.end(), [&exposed](const Line &line) {
        return line.top + line.height <= exposed.top();
    });
    for (auto at = first; at != m_lines.end() && at->top < exposed.top() + exposed.height(); ++at) {
        const Line &line = *at;
        const QRectF area(0, line.top, width(), line.height);
        if (!area.intersects(exposed))
            continue;
        switch (line.kind) {
        case Line::Kind::header: {
            painter.fillRect(area, faded(LifecycleStyle::muted.in(colours), headerOpacity));
            painter.setFont(headerFont());
            painter.setPen(LifecycleStyle::mutedForeground.in(colours));
            for (std::size_t column = 0; column < m_columns.size(); ++column) {
                const QRectF cell(spans[column].first + padding, line.top, spans[column].second - 2 * padding,
                                  line.height);
                painter.drawText(cell, int(m_columns[column].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                 m_columns[column].title);
            }
            break;
        }
        case Line::Kind::group: {
            const TableSection &section = m_sections[std::size_t(line.index)];
            painter.fillRect(area, faded(LifecycleStyle::muted.in(colours), groupOpacity));
            painter.fillRect(QRectF(0, line.top, width(), 1), rule);
            const QString title = section.title.value_or(QString());
            painter.setFont(groupFont(true));
            painter.setPen(LifecycleStyle::foreground.in(colours));
            const QRectF text(padding, line.top, width() - 2 * padding, line.height);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
            const double after = padding + QFontMetricsF(groupFont(true)).horizontalAdvance(title) + groupSpacing;
            painter.setFont(groupFont(false));
            painter.setPen(LifecycleStyle::mutedForeground.in(colours));
            painter.drawText(QRectF(after, line.top, width() - after, line.height), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(section.rows.size()));
            break;
        }
        case Line::Kind::row: {
            const RowView *view = m_made[std::size_t(line.index)];
            if (m_interactive && view && m_hovered == view->id())
                painter.fillRect(area, faded(LifecycleStyle::muted.in(colours), hoverOpacity));
            painter.fillRect(QRectF(0, line.top, width(), 1), rule);
            break;
        }
        }
    }
    painter.restore();
    painter.setPen(QPen(LifecycleStyle::border.in(colours), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace quorl
