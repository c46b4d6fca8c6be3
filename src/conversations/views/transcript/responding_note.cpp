#include "conversations/views/transcript/responding_note.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace quorl {

QWidget *respondingNote(QWidget *parent)
{
    auto *note = new QWidget(parent);
    note->setObjectName(QStringLiteral("responding"));
    auto *row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(36, 6);
    row->addWidget(busy, 0, Qt::AlignVCenter);
    auto *label = new QLabel(QStringLiteral("Sending response…"));
    label->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return note;
}

} // namespace quorl
