#include "widgets/layout/layout_parts.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/heading_font.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorl::LifecycleParts {

Document::Document(const QString &name, double gap, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    passTabThrough(*this, name);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    content->setFont(QuorlTheme::font(15.6));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(px(28.8), px(24), px(28.8), px(24));
    m_column->setSpacing(px(gap));
    m_column->setAlignment(Qt::AlignTop);
    setWidget(content);
}

Block::Block(const QString &label, QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(7.2));
    auto *title =
        new ThemedLabel(label, LifecycleStyle::mutedForeground, capitalsFont(11, QFont::DemiBold, 0.55), this);
    title->setObjectName(QStringLiteral("blockLabel"));
    m_column->addWidget(title);
}

VerdictBar::VerdictBar(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(px(28.8), px(14.4), px(28.8), px(14.4));
    m_column->setSpacing(px(9.6));
}

void VerdictBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    painter.fillRect(QRect(0, 0, width(), 1), LifecycleStyle::border.in(palette()));
}

QScrollArea *scrollingSidebar(QWidget *sidebar, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(sidebar->minimumWidth());
    scroll->setWidget(sidebar);
    // The window's ground shows through, as under the sidebar alone.
    scroll->viewport()->setAutoFillBackground(false);
    sidebar->setAutoFillBackground(false);
    passTabThrough(*scroll, name);
    return scroll;
}

} // namespace quorl::LifecycleParts
