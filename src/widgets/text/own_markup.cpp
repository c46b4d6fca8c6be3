#include "widgets/text/own_markup.h"

#include <QLabel>

namespace quorl {

void drawAsOwnMarkup(QLabel &label)
{
    label.setTextFormat(Qt::RichText);
}

} // namespace quorl
