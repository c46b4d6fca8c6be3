#include "lifecycle/views/lifecycle_table.h"

#include "lifecycle/views/lifecycle_table_row_view.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace quorl {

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

} // namespace quorl
