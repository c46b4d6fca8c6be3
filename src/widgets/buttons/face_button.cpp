#include "widgets/buttons/face_button.h"

#include <QHBoxLayout>

namespace quorl {

FaceButton::FaceButton(QWidget *face, QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(face);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FaceButton::sizeHint() const
{
    return layout()->sizeHint();
}

void FaceButton::paintEvent(QPaintEvent *) {}

} // namespace quorl
