#include "screens/widget_dump.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace quorl::testing {

namespace {

QString visibleText(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text();
    if (const auto *line = qobject_cast<const QLineEdit *>(&widget))
        return line->text().isEmpty() ? line->placeholderText() : line->text();
    if (const auto *text = qobject_cast<const QTextEdit *>(&widget))
        return text->toPlainText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&widget))
        return plain->toPlainText();
    return {};
}

double emPixels(const QWidget &widget)
{
    const QFont &font = widget.font();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * widget.logicalDpiY() / 72.0;
}

QString line(const QWidget &widget, const QWidget &root)
{
    const QRect box(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    QString text = visibleText(widget);
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("%1 \"%2\" %3,%4 %5x%6 text=\"%7\" font=%8px/%9 fg=%10 bg=%11\n")
        .arg(QLatin1String(widget.metaObject()->className()), widget.objectName())
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(text)
        .arg(QString::number(emPixels(widget), 'g', 4))
        .arg(widget.font().weight())
        .arg(widget.palette().color(widget.foregroundRole()).name(),
             widget.palette().color(widget.backgroundRole()).name());
}

// A menu's items, which are actions rather than widgets: text, shortcut and
// state, so a menu can be checked by reading too.
QString menuItems(const QWidget &widget)
{
    const auto *menu = qobject_cast<const QMenu *>(&widget);
    if (!menu)
        return {};
    QString dump;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            dump += QLatin1String("  item ---\n");
            continue;
        }
        dump += QStringLiteral("  item \"%1\" shortcut=\"%2\" enabled=%3%4%5\n")
                    .arg(action->text(), action->shortcut().toString())
                    .arg(action->isEnabled() ? QLatin1String("yes") : QLatin1String("no"))
                    .arg(action->isCheckable() ? (action->isChecked() ? QLatin1String(" checked=yes")
                                                                      : QLatin1String(" checked=no"))
                                               : QString())
                    .arg(action->menu() ? QLatin1String(" submenu") : QString());
    }
    return dump;
}

} // namespace

QString dumpWidgets(const QWidget &root)
{
    QString dump = line(root, root) + menuItems(root);
    const auto children = root.findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (!child->isVisibleTo(&root))
            continue;
        dump += line(*child, root) + menuItems(*child);
    }
    return dump;
}

} // namespace quorl::testing
