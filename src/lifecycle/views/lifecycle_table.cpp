#include "lifecycle/views/lifecycle_table.h"

#include "lifecycle/views/lifecycle_table_row_view.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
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

} // namespace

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
