#pragma once

#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace quorl {

// What Qt draws of a text given as a label's or a tooltip's: rich text when
// it takes the text for markup, else the text itself.
inline QString textQtShows(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

namespace markup_shown {

inline QList<QWidget *> treeOf(QWidget &root)
{
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    return widgets;
}

inline QString nameOf(const QWidget &widget, const char *which)
{
    return QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char('#') + widget.objectName() +
           QLatin1Char(' ') + QLatin1String(which);
}

} // namespace markup_shown

// The tooltips and labels under `root` (and its own) that hold `written`, an
// agent's text with markup in it, and would draw it as anything but the
// characters written: each named by its class, object name and which text.
inline QStringList markupShownUnder(QWidget &root, const QString &written)
{
    QStringList found;
    for (QWidget *widget : markup_shown::treeOf(root)) {
        if (widget->toolTip().contains(written) && !textQtShows(widget->toolTip()).contains(written))
            found << markup_shown::nameOf(*widget, "tooltip");
        const auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->text().contains(written) && !textQtShows(label->text(), label->textFormat()).contains(written))
            found << markup_shown::nameOf(*widget, "text");
    }
    return found;
}

// How many labels under `root` show `written` as written.
inline int labelsShowing(QWidget &root, const QString &written)
{
    int shown = 0;
    for (const QLabel *label : root.findChildren<QLabel *>())
        shown += textQtShows(label->text(), label->textFormat()).contains(written) ? 1 : 0;
    return shown;
}

// How many tooltips under `root` show `written` as written.
inline int toolTipsShowing(QWidget &root, const QString &written)
{
    int shown = 0;
    for (QWidget *widget : markup_shown::treeOf(root))
        shown += textQtShows(widget->toolTip()).contains(written) ? 1 : 0;
    return shown;
}

} // namespace quorl
