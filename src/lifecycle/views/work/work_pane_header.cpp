#include "lifecycle/views/work/work_pane_header.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorl {

WorkPaneHeader::WorkPaneHeader(const QString &label, const std::optional<QString> &note, QWidget *trailing,
                               QWidget *parent)
    : QWidget(parent),
      m_label(new ElidedLabel(label, LifecycleStyle::foreground, QuorlTheme::font(labelSize, QFont::DemiBold)))
{
    setFixedHeight(px(rowHeight));
    auto *row = new QHBoxLayout(this);
    // The bottom pixel is the border line's.
    row->setContentsMargins(px(sideInset), 0, px(sideInset), 1);
    row->setSpacing(px(spacing));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (note) {
        m_note = new ElidedLabel(*note, LifecycleStyle::mutedForeground, QuorlTheme::font(noteSize));
        row->addWidget(m_note, 0, Qt::AlignVCenter);
    }
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void WorkPaneHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
}

} // namespace quorl
