#include "lifecycle/pages/surfaces/surface_line_stack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidgetItem>

#include <algorithm>
#include <utility>

namespace quorl {
namespace {

// Far wider than any window: a left-aligned stack is offered the whole
// width of its column, as its lines were, and places each line at its own
// width inside.
constexpr int stackNaturalWidth = 1 << 16;

// What a vertical box gives a line of its own: its preferred height
// within its bounds, or its height for the width when it has one.
int stackedLineHeight(const QWidget &line, int width)
{
    const int height = line.hasHeightForWidth() ? line.heightForWidth(width)
                                                : line.sizeHint().expandedTo(line.minimumSizeHint()).height();
    return std::clamp(height, line.minimumHeight(), line.maximumHeight());
}

// How many lines every stack of the main thread together may still make
// in view on this turn of the event loop. A line is a card of labels,
// chips and a bar, laid out and polished as it is shown: a screen of
// them made at once held the window up for longer than a frame. The share
// comes back on the next turn, ahead of the stacks that wait for it,
// since it is asked for before them.
int shownLinesLeft = SurfaceLineStack::linesShownPerTurn;
bool shareQueued = false;

bool takeShownLine()
{
    if (!std::exchange(shareQueued, true))
        QMetaObject::invokeMethod(qApp, [] {
            shareQueued = false;
            shownLinesLeft = SurfaceLineStack::linesShownPerTurn;
        }, Qt::QueuedConnection);
    if (shownLinesLeft == 0)
        return false;
    --shownLinesLeft;
    return true;
}

} // namespace

SurfaceLineStack::SurfaceLineStack(Lines lines, QWidget *parent) : QWidget(parent), m_lines(std::move(lines))
{
    m_lines.count = std::max(0, m_lines.count);
    std::map<std::string, int> looks;
    m_lookOf.reserve(std::size_t(m_lines.count));
    for (int line = 0; line < m_lines.count; ++line) {
        const auto [found, added] = looks.emplace(m_lines.look(line), int(m_firstOfLook.size()));
        if (added)
            m_firstOfLook.push_back(line);
        m_lookOf.push_back(found->second);
    }
}

QWidget *SurfaceLineStack::made(int line) const
{
    const auto found = m_made.find(line);
    return found == m_made.end() ? nullptr : found->second;
}

std::vector<QWidget *> SurfaceLineStack::madeInOrder() const
{
    std::vector<QWidget *> widgets;
    widgets.reserve(m_made.size());
    for (const auto &[line, widget] : m_made)
        widgets.push_back(widget);
    return widgets;
}

QWidget *SurfaceLineStack::madeFor(int line)
{
    if (QWidget *widget = made(line))
        return widget;
    QWidget *widget = m_lines.make(line);
    widget->setParent(this);
    m_made.emplace(line, widget);
    return widget;
}

const std::vector<int> &SurfaceLineStack::tops() const
{
    const int width = this->width();
    if (m_widthMatters && width != m_measuredWidth)
        m_lookHeights.clear();
    if (m_lookHeights.empty() && !m_firstOfLook.empty()) {
        m_widthMatters = false;
        m_measuredWidth = width;
        m_leastWidth = 0;
        for (std::size_t look = 0; look < m_firstOfLook.size(); ++look) {
            if (look == m_samples.size()) {
                QWidget *sample = m_lines.make(m_firstOfLook[look]);
                sample->setParent(const_cast<SurfaceLineStack *>(this));
                sample->hide();
                m_samples.push_back(sample);
            }
            // Measured as drawn: a shown line is polished first.
            QWidget &sample = *m_samples[look];
            sample.ensurePolished();
            m_lookHeights.push_back(stackedLineHeight(sample, width));
            m_widthMatters = m_widthMatters || sample.hasHeightForWidth();
            m_leastWidth = std::max(m_leastWidth, sample.minimumSizeHint().expandedTo(sample.minimumSize()).width());
        }
        m_tops.clear();
    }
    if (m_tops.empty()) {
        m_tops.reserve(std::size_t(m_lines.count) + 1);
        int top = 0;
        for (int line = 0; line < m_lines.count; ++line) {
            if (line > 0)
                top += m_lines.spacing;
            m_tops.push_back(top);
            top += m_lookHeights[std::size_t(m_lookOf[std::size_t(line)])];
        }
        m_tops.push_back(top);
    }
    return m_tops;
}

void SurfaceLineStack::forgetMeasures()
{
    const int before = m_tops.empty() ? -1 : m_tops.back();
    m_lookHeights.clear();
    m_tops.clear();
    if (tops().back() != before)
        updateGeometry();
}

QSize SurfaceLineStack::sizeHint() const
{
    const int height = m_lines.count > 0 ? tops().back() : 0;
    return {m_lines.natural ? stackNaturalWidth : m_leastWidth, height};
}

QSize SurfaceLineStack::minimumSizeHint() const
{
    const int height = m_lines.count > 0 ? tops().back() : 0;
    return {m_leastWidth, height};
}

bool SurfaceLineStack::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The lines are measured again in the new font or style.
        if (m_lines.count > 0)
            forgetMeasures();
        arrange();
    }
    return QWidget::event(event);
}

void SurfaceLineStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SurfaceLineStack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange();
}

void SurfaceLineStack::arrange()
{
    if (m_arranging || !isVisible() || m_lines.count == 0)
        return;
    m_arranging = true;
    const std::vector<int> &lineTops = tops();
    const QRect view = m_shown.visible().value_or(rect());
    const int screen = view.height();
    // The lines that meet the range from `top` to `bottom`, none when it
    // misses the stack.
    const auto linesIn = [&lineTops](int top, int bottom) -> std::pair<int, int> {
        const int end = lineTops.back();
        if (bottom < 0 || top >= end)
            return {0, -1};
        return {rowStartingAtOrAbove(lineTops, std::max(0, top)), rowStartingAtOrAbove(lineTops, std::min(bottom, end - 1))};
    };
    const auto [shownFirst, shownLast] = linesIn(view.top(), view.bottom());
    const auto [nearFirst, nearLast] = linesIn(view.top() - screen, view.bottom() + screen);
    // The lines in view from the top, as many as the turn's share allows;
    // the rest, and those near, on later turns.
    bool shownLeft = false;
    for (int line = shownFirst; line <= shownLast && !shownLeft; ++line) {
        if (made(line))
            continue;
        if (takeShownLine())
            madeFor(line);
        else
            shownLeft = true;
    }
    // The lines near the visible part wait for later turns, nearest first.
    bool aheadLeft = shownLeft;
    for (int distance = 1; !shownLeft && nearLast >= nearFirst && distance <= nearLast - nearFirst + 1; ++distance)
        for (const int line : {shownLast + distance, shownFirst - distance}) {
            if (line < nearFirst || line > nearLast || m_made.contains(line))
                continue;
            if (m_aheadBudget == 0) {
                aheadLeft = true;
                continue;
            }
            --m_aheadBudget;
            madeFor(line);
        }
    m_aheadBudget = 0;
    if (aheadLeft)
        m_makeAhead.request();
    for (auto it = m_made.begin(); it != m_made.end();) {
        const auto [line, widget] = *it;
        if (line < nearFirst || line > nearLast) {
            // Dropped once the event loop turns: the line's own click may
            // be what moved it away.
            widget->hide();
            widget->deleteLater();
            it = m_made.erase(it);
            continue;
        }
        widget->show();
        QWidgetItem item(widget);
        if (m_lines.natural)
            item.setAlignment(Qt::AlignLeft);
        const int height = m_lookHeights[std::size_t(m_lookOf[std::size_t(line)])];
        item.setGeometry(QRect(0, lineTops[std::size_t(line)], width(), height));
        ++it;
    }
    m_arranging = false;
}

} // namespace quorl
