#include "widgets/buttons/face_button.h"

#include "widgets/style/focus_ring.h"

#include <QHBoxLayout>

namespace quorl {

FaceButton::FaceButton(QWidget *face, QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    // The focus ring runs along the button's inner edge: the face keeps
    // its clearance, so that the ring never crosses it.
    row->setContentsMargins(FocusRing::clearance, FocusRing::clearance, FocusRing::clearance, FocusRing::clearance);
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
