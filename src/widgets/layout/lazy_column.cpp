#include "widgets/layout/lazy_column.h"

#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace quorl {
namespace {

// Rows are made this far above and below the visible part, in viewport
// heights, so a scroll step finds its rows made.
constexpr int nearScreens = 1;
// A made row that measures other than estimated moves the rows below; a
// few rounds settle what comes into view because of that.
constexpr int settlingRounds = 4;

} // namespace

LazyColumn::LazyColumn(QMargins padding, QWidget *parent) : QAbstractScrollArea(parent), m_padding(padding)
{
    setFrameShape(QFrame::NoFrame);
    // Its rows are the stops of the Tab chain: a stop of the column's own
    // would show no focus and answer no key a row does not.
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    // A made row whose content changes asks its parent for a new layout.
    viewport()->installEventFilter(this);
    // The keyboard reaches a row out of view: it is scrolled into view.
    m_followingFocus = connect(qApp, &QApplication::focusChanged, this, [this] { showFocused(); });
}

// The rows go after this destructor, and the focus may move as they do.
LazyColumn::~LazyColumn()
{
    disconnect(m_followingFocus);
}

void LazyColumn::setRows(Rows rows)
{
    // A row remade for new rows keeps the keyboard's focus where it was,
    // given as it had come: a click put there shows no ring.
    const std::optional<int> focused = focusedRow();
    const Qt::FocusReason focusReason =
        QApplication::focusWidget() ? keptFocusReason(*QApplication::focusWidget()) : Qt::OtherFocusReason;
    // The control inside the row that held it: its counterpart in the new
    // row takes the focus, never the row's own frame, which answers no key.
    const std::optional<FocusPlace> inRow =
        focused && m_made.contains(*focused) ? focusedPlace(*m_made.at(*focused).widget) : std::nullopt;
    for (auto &[row, made] : m_made)
        m_earlier.emplace(std::move(made.key), made.widget);
    m_made.clear();
    m_rows = std::move(rows);
    m_measured.assign(std::size_t(count()), false);
    // A widget with state of its own follows its key wherever the new rows
    // put it; the keys are asked only when there is one.
    if (std::any_of(m_earlier.begin(), m_earlier.end(),
                    [this](const auto &earlier) { return m_rows.holdsState(earlier.second); }))
        for (int row = 0; row < count(); ++row) {
            std::string key = m_rows.key(row);
            auto found = m_earlier.find(key);
            if (found == m_earlier.end() || !m_rows.holdsState(found->second))
                continue;
            m_made.emplace(row, Made{found->second, std::move(key)});
            m_earlier.erase(found);
        }
    arrange();
    if (focused && *focused < count() && m_made.contains(*focused)
        && !m_made.at(*focused).widget->isAncestorOf(QApplication::focusWidget())
        && m_made.at(*focused).widget != QApplication::focusWidget()) {
        QWidget &row = *m_made.at(*focused).widget;
        if (!inRow || !focusAtPlace(row, *inRow))
            row.setFocus(focusReason);
    }
    for (auto &[key, widget] : m_earlier) {
        widget->hide();
        widget->deleteLater();
    }
    m_earlier.clear();
}

std::optional<int> LazyColumn::focusedRow() const
{
    // A dialog that a row opens has the row for its parent, yet its focus
    // is in a window of its own, not in the row.
    QWidget *widget = QApplication::focusWidget();
    while (widget && !widget->isWindow() && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    if (widget && !widget->isWindow())
        for (const auto &[row, made] : m_made)
            if (made.widget == widget)
                return row;
    return std::nullopt;
}

QWidget *LazyColumn::made(int row) const
{
    const auto found = m_made.find(row);
    return found == m_made.end() ? nullptr : found->second.widget;
}

std::vector<QWidget *> LazyColumn::madeInOrder() const
{
    std::vector<QWidget *> widgets;
    for (const auto &[row, made] : m_made)
        widgets.push_back(made.widget);
    return widgets;
}

void LazyColumn::scrollToRow(int row)
{
    if (row >= 0 && row < count())
        verticalScrollBar()->setValue(top(row));
}

void LazyColumn::showFocused()
{
    // A press gives its widget the focus before the release lands on it:
    // the widget is under the pointer, in sight, and scrolling now would
    // move another one under the release and lose the click.
    if (QApplication::mouseButtons() != Qt::NoButton)
        return;
    const std::optional<int> row = focusedRow();
    if (!row)
        return;
    int top = this->top(*row) - m_padding.top();
    int bottom = this->top(*row) + m_rows.extents.height(*row) + m_padding.bottom();
    // Of a row taller than the view, the part that has the focus is shown
    // (a file far down a long commit's card), not the row's top or end.
    if (bottom - top > viewport()->height()) {
        const QWidget *focused = QApplication::focusWidget();
        top = this->top(*row) + focused->mapTo(m_made.at(*row).widget, QPoint(0, 0)).y();
        bottom = top + focused->height();
    }
    QScrollBar &bar = *verticalScrollBar();
    if (top < bar.value())
        bar.setValue(top);
    else if (bottom > bar.value() + viewport()->height())
        bar.setValue(bottom - viewport()->height());
}

void LazyColumn::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    arrange();
}

void LazyColumn::scrollContentsBy(int, int)
{
    arrange();
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::LayoutRequest) {
        std::fill(m_measured.begin(), m_measured.end(), false);
        arrange();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

int LazyColumn::measured(QWidget &widget, int width) const
{
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::clamp(height, widget.minimumHeight(), widget.maximumHeight());
}

int LazyColumn::top(int row) const
{
    return m_padding.top() + m_rows.extents.top(row);
}

int LazyColumn::rowAt(int y) const
{
    return m_rows.extents.rowAt(y - m_padding.top());
}

QWidget *LazyColumn::madeFor(int row)
{
    if (auto found = m_made.find(row); found != m_made.end())
        return found->second.widget;
    std::string key = m_rows.key(row);
    QWidget *widget = nullptr;
    if (auto found = m_earlier.find(key); found != m_earlier.end()) {
        widget = found->second;
        m_earlier.erase(found);
    } else {
        widget = m_rows.make(row);
        widget->setParent(viewport());
    }
    const auto placed = m_made.emplace(row, Made{widget, std::move(key)}).first;
    followInFocusChain(placed);
    return widget;
}

void LazyColumn::followInFocusChain(std::map<int, Made>::iterator placed)
{
    // A widget made joins the window's focus chain at its end; Tab follows
    // the rows' order instead, whichever was made first.
    if (placed != m_made.begin())
        QWidget::setTabOrder(std::prev(placed)->second.widget, placed->second.widget);
    else if (const auto next = std::next(placed); next != m_made.end())
        QWidget::setTabOrder(next->second.widget->previousInFocusChain(), placed->second.widget);
}

void LazyColumn::arrange()
{
    if (m_arranging)
        return;
    m_arranging = true;
    const int width = std::max(0, viewport()->width() - m_padding.left() - m_padding.right());
    if (width != m_width) {
        m_width = width;
        std::fill(m_measured.begin(), m_measured.end(), false);
    }
    int first = 0;
    int last = -1;
    bool aheadLeft = false;
    const int rows = count();
    for (int round = 0; round < settlingRounds; ++round) {
        const int screen = viewport()->height();
        verticalScrollBar()->setRange(0, std::max(0, m_padding.top() + m_rows.extents.end() + m_padding.bottom() - screen));
        verticalScrollBar()->setPageStep(screen);
        const int top = verticalScrollBar()->value();
        first = rows > 0 ? rowAt(top - nearScreens * screen) : 0;
        last = rows > 0 ? rowAt(top + screen + nearScreens * screen) : -1;
        const int lastShown = rows > 0 ? rowAt(top + screen) : -1;
        bool moved = false;
        aheadLeft = false;
        for (int row = first; row <= last; ++row) {
            // Rows below the visible part move nothing in view: those not
            // made yet wait for a later turn.
            if (row > lastShown && !m_made.contains(row)) {
                if (m_aheadBudget == 0) {
                    aheadLeft = true;
                    continue;
                }
                --m_aheadBudget;
            }
            QWidget *widget = madeFor(row);
            if (m_measured[std::size_t(row)])
                continue;
            const int height = measured(*widget, width);
            moved = moved || height != m_rows.extents.height(row);
            m_rows.extents.setHeight(row, height);
            m_measured[std::size_t(row)] = true;
        }
        if (!moved)
            break;
    }
    m_aheadBudget = 0;
    if (aheadLeft)
        m_makeAhead.request();
    const int scrolled = verticalScrollBar()->value();
    for (auto it = m_made.begin(); it != m_made.end();) {
        const int row = it->first;
        QWidget *widget = it->second.widget;
        if (row >= first && row <= last) {
            const int shownWidth = m_rows.natural(row) ? std::min(width, widget->sizeHint().width()) : width;
            widget->setGeometry(m_padding.left(), top(row) - scrolled, shownWidth, m_rows.extents.height(row));
            widget->show();
            ++it;
        } else if (m_rows.holdsState(widget)) {
            widget->hide();
            ++it;
        } else {
            // Deleted once the event loop turns: the row's own signal may
            // be what scrolled it away.
            widget->hide();
            widget->deleteLater();
            it = m_made.erase(it);
        }
    }
    m_arranging = false;
}

} // namespace quorl
