#include "lifecycle/views/lifecycle_record_issue.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

LifecycleRecordIssue::LifecycleRecordIssue(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(new ThemedLabel(text, LifecycleStyle::destructive, QuorlTheme::font(15.6), this))
{
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(29, 29, 29, 29);
    layout->addWidget(m_text, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LifecycleRecordIssue::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
