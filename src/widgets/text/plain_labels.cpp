#include "widgets/text/plain_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace quorl {

PlainLabels::PlainLabels(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

PlainLabels::~PlainLabels()
{
    qApp->removeEventFilter(this);
}

bool PlainLabels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        auto *label = qobject_cast<QLabel *>(watched);
        if (label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorl
