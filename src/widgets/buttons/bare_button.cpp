#include "widgets/buttons/bare_button.h"

#include <QLayout>

namespace quorl {

BareButton::BareButton(QWidget *parent) : QPushButton(parent) {}

QSize BareButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize BareButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

void BareButton::paintEvent(QPaintEvent *) {}

} // namespace quorl
