#include "lifecycle/views/work/work_list.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"

#include <QVBoxLayout>

namespace quorl {

WorkList::WorkList(const QString &caption, QWidget *content, QWidget *parent)
    : QScrollArea(parent),
      m_caption(new ElidedLabel(caption, LifecycleStyle::mutedForeground, QuorlTheme::font(captionSize))),
      m_content(content)
{
    setFrameShape(QFrame::NoFrame);
    passTabThrough(*this, QStringLiteral("Work"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(px(sideInset), px(topInset), px(sideInset), px(bottomInset));
    layout->setSpacing(px(spacing));
    layout->addWidget(m_caption);
    if (content)
        layout->addWidget(content);
    // An empty or short list keeps its caption at the top.
    layout->addStretch(1);
    setWidget(column);
    // The list stands on its page's background; setWidget fills it.
    column->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

} // namespace quorl
