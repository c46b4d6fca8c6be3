#include "lifecycle/views/lifecycle_board.h"

#include "platform/theme/contrast.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// The count of a column that asks for attention: white on an amber
// capsule, at least 16 × 16. The amber is a fill colour too light for the
// white figures, so under them it deepens.
class CountBadge final : public QWidget {
public:
    CountBadge(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setFont(QuorlTheme::font(10, QFont::DemiBold));
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        const double width = QFontMetricsF(font()).horizontalAdvance(m_text) + 8;
        return {std::max(16, int(std::ceil(width))), 16};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillUnder(LifecycleStyle::amber.in(palette()), Qt::white, 4.5));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The header's rule along its bottom edge, inside its height.
class ColumnHeader final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
    }
};

// The stack of a column's items. A widget whose layout's items have
// heights that follow their widths hints the height at its preferred
// width, measuring every item at a width the column never gives them;
// the column takes its height from the board, not from its items, so the
// stack hints its preferred width and the items' own hinted heights, and
// its items are measured only at the width they are shown at.
class ColumnStack final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return layout()->sizeHint(); }
};

} // namespace

BoardColumn::BoardColumn(const QString &label, std::optional<long long> count, bool attention, bool first,
                         std::vector<QWidget *> items, QWidget *parent)
    : QWidget(parent), m_first(first), m_header(new ColumnHeader(this)), m_items(new QScrollArea(this)),
      m_stack(new ColumnStack), m_list(new QVBoxLayout(m_stack))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header->setFixedHeight(px(headerHeight));
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(px(14.4), 0, px(14.4), 0);
    head->setSpacing(px(9.6));
    auto *title =
        new ThemedLabel(label, LifecycleStyle::foreground, capitalsFont(14.4, QFont::DemiBold, 0.72), m_header);
    title->setObjectName(QStringLiteral("columnLabel"));
    head->addWidget(title);
    head->addStretch(1);
    setCount(count, attention);
    column->addWidget(m_header);

    m_items->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_items, label);
    m_items->setWidgetResizable(true);
    m_items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->viewport()->setAutoFillBackground(false);
    m_stack->setAutoFillBackground(false);
    m_list->setContentsMargins(px(9.6), px(9.6), px(9.6), px(9.6));
    m_list->setSpacing(px(itemSpacing));
    m_list->addStretch(1);
    // The stack goes into its scroller empty: a scroller measures what it
    // is given at the width it has then, a new widget's default one, and
    // items measured there would be measured again once the column has its
    // width. Coming in afterwards, they are measured when the column is
    // first laid out.
    m_items->setWidget(m_stack);
    for (QWidget *item : items)
        m_list->insertWidget(m_list->count() - 1, item);
    column->addWidget(m_items, 1);
}

std::vector<QWidget *> BoardColumn::shownItems() const
{
    std::vector<QWidget *> shown;
    for (int at = 0; at < m_list->count(); ++at)
        if (QWidget *item = m_list->itemAt(at)->widget())
            shown.push_back(item);
    return shown;
}

bool BoardColumn::takeFocus(const std::function<bool(const QWidget *item)> &isCard)
{
    for (QWidget *item : shownItems())
        if (isCard(item)) {
            item->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return focusFirstControl(*this);
}

void BoardColumn::setItems(const std::vector<QWidget *> &items)
{
    // Items move within the layout by their own layout entries, so a kept
    // item keeps its cached height for the column's width and only what
    // came in is measured anew.
    int at = 0;
    for (QWidget *item : items) {
        QLayoutItem *there = m_list->itemAt(at);
        if (!there || there->widget() != item) {
            const int found = m_list->indexOf(item);
            if (found > at) {
                m_list->insertItem(at, m_list->takeAt(found));
            } else {
                const bool arriving = item->parentWidget() != m_stack;
                m_list->insertWidget(at, item);
                // Shown at once rather than on the next turn of the event
                // loop, so the column is painted whole in one go.
                if (arriving && m_stack->isVisible())
                    item->show();
            }
        }
        ++at;
    }
    std::vector<QWidget *> leftOver;
    for (int rest = at; rest < m_list->count(); ++rest)
        if (QWidget *item = m_list->itemAt(rest)->widget())
            leftOver.push_back(item);
    for (QWidget *item : leftOver) {
        // Out of the tree at once; deleted later, as it may be the one
        // whose event led here.
        item->setParent(nullptr);
        item->deleteLater();
    }
}

void BoardColumn::release(QWidget &item)
{
    m_list->removeWidget(&item);
}

void BoardColumn::setCount(std::optional<long long> count, bool attention)
{
    if (m_count && count == m_shownCount && attention == m_attention)
        return;
    if (!m_count && !count)
        return;
    delete m_count;
    m_count = nullptr;
    m_shownCount = count;
    m_attention = attention;
    if (!count)
        return;
    const QString number = QString::number(*count);
    m_count = attention ? static_cast<QWidget *>(new CountBadge(number, m_header))
                        : new ThemedLabel(number, LifecycleStyle::mutedForeground, QuorlTheme::font(10), m_header);
    m_count->setObjectName(QStringLiteral("columnCount"));
    // After the label, before the stretch.
    static_cast<QHBoxLayout *>(m_header->layout())->insertWidget(1, m_count);
    if (m_header->isVisible())
        m_count->show();
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_first)
        painter.fillRect(rect(), faded(LifecycleStyle::muted.in(palette()), 0.3));
    else
        painter.fillRect(QRect(0, 0, 1, height()), LifecycleStyle::border.in(palette()));
}

LifecycleBoard::LifecycleBoard(double minColumnWidth, int columns, std::vector<BoardColumn *> content, QWidget *parent)
    : QWidget(parent), m_minColumnWidth(minColumnWidth), m_columns(columns), m_scroller(new QScrollArea(this)),
      m_row(new QWidget)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroller->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_scroller, QStringLiteral("Board"));
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setWidgetResizable(false);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (BoardColumn *column : content)
        row->addWidget(column, 1);
    m_scroller->setWidget(m_row);
    outer->addWidget(m_scroller);
}

double LifecycleBoard::contentWidth(double width, double minColumnWidth, int columns)
{
    return std::max(width, minColumnWidth * double(columns));
}

void LifecycleBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void LifecycleBoard::fit()
{
    const double width = contentWidth(this->width(), m_minColumnWidth, m_columns);
    // The row's height leaves room for the sideways scroll bar when it
    // scrolls.
    const int bar = width > this->width() ? m_scroller->horizontalScrollBar()->sizeHint().height() : 0;
    m_row->setFixedSize(int(std::lround(width)), std::max(0, height() - bar));
}

} // namespace quorl
