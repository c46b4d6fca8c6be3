#include "lifecycle/views/cards/lifecycle_tiles.h"

#include "lifecycle/views/cards/lifecycle_chips.h"
#include "widgets/layout/cell_rows.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

constexpr double partSpacing = 7.68;

} // namespace

LifecycleTile::LifecycleTile(bool discovered, QWidget *head, std::vector<QWidget *> content, QWidget *parent)
    : QWidget(parent), m_discovered(discovered)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(14.4), px(9.6), px(14.4), px(14.4));
    column->setSpacing(px(partSpacing));
    head->setFixedHeight(px(headHeight));
    column->addWidget(head);
    auto *body = new QVBoxLayout;
    body->setSpacing(px(bodySpacing));
    for (QWidget *item : content)
        body->addWidget(item, 0, Qt::AlignLeft);
    column->addLayout(body);
    column->addStretch(1);
}

int LifecycleTile::heightForWidth(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
}

void LifecycleTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    painter.fillRect(rect(), m_discovered ? faded(LifecycleStyle::muted.in(colours), 0.35)
                                          : LifecycleStyle::background.in(colours));
    const QColor line = LifecycleStyle::border.in(colours);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), line);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

TileHead::TileHead(const std::optional<QString> &symbol, const QString &name, const QString &kind, QWidget *trailing,
                   QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(partSpacing));
    if (symbol)
        row->addWidget(new SymbolView(*symbol, 12, LifecycleStyle::mutedForeground, this));
    auto *title = new ElidedLabel(name, LifecycleStyle::foreground, QuorlTheme::font(16.8, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("tileName"));
    row->addWidget(title, 0);
    row->addWidget(new KindTag(kind, this));
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
}

LifecycleTileGrid::LifecycleTileGrid(std::vector<QWidget *> tiles, QWidget *parent)
    : QWidget(parent), m_scroller(new QScrollArea(this)), m_rows(nullptr)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroller->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_scroller, QStringLiteral("Tiles"));
    m_scroller->setWidgetResizable(true);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_rows = new TileRows(content);
    for (QWidget *tile : tiles)
        m_rows->addWidget(tile);
    m_scroller->setWidget(content);
    outer->addWidget(m_scroller);
}

} // namespace quorl
