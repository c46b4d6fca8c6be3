#include "widgets/text/first_field.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorl {
namespace {

bool isField(const QWidget &widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(&widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(&widget))
        return !rich->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(&widget))
        return !spin->isReadOnly();
    return false;
}

} // namespace

bool focusFirstField(QWidget &area)
{
    // The focus chain is the Tab order, round the whole window.
    for (QWidget *widget = area.nextInFocusChain(); widget && widget != &area; widget = widget->nextInFocusChain()) {
        if (!area.isAncestorOf(widget) || !isField(*widget) || !widget->isVisibleTo(&area) || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        widget->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

} // namespace quorl
