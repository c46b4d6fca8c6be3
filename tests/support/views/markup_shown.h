#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QToolTip>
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
    // A widget is polished before it is first shown, and so before Qt lays
    // out its text.
    root.ensurePolished();
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    return widgets;
}

inline QString nameOf(const QWidget &widget, const char *which)
{
    return QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char('#') + widget.objectName() +
           QLatin1Char(' ') + QLatin1String(which);
}

// The format the label Qt shows every tooltip in draws a tooltip's text
// in, asked of that label itself through a tooltip of harmless markup.
inline Qt::TextFormat toolTipFormat()
{
    QToolTip::showText(QPoint(0, 0), QStringLiteral("<b>the format</b>"));
    Qt::TextFormat format = Qt::AutoText;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *tip = qobject_cast<QLabel *>(window); tip && window->inherits("QTipLabel"))
            format = tip->textFormat();
    QToolTip::hideText();
    return format;
}

inline void modelToolTips(const QAbstractItemModel &model, const QModelIndex &parent, QStringList &tips)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            tips << model.data(index, Qt::ToolTipRole).toString();
            if (column == 0)
                modelToolTips(model, index, tips);
        }
}

// Every tooltip `widget` shows: its own, its tabs' and its rows'.
inline QStringList toolTipsOf(QWidget &widget)
{
    QStringList tips{widget.toolTip()};
    if (auto *tabs = qobject_cast<QTabBar *>(&widget))
        for (int tab = 0; tab < tabs->count(); ++tab)
            tips << tabs->tabToolTip(tab);
    auto *view = qobject_cast<QAbstractItemView *>(&widget);
    if (view && view->model() && !qobject_cast<QHeaderView *>(view))
        modelToolTips(*view->model(), view->rootIndex(), tips);
    return tips;
}

// Whether `text`, drawn in `format`, holds `written` other than as its
// characters: `written` in it as it is, or its markup escaped.
inline bool drawnOtherwise(const QString &text, Qt::TextFormat format, const QString &written)
{
    const bool holds = text.contains(written) || textQtShows(text, Qt::RichText).contains(written);
    return holds && !textQtShows(text, format).contains(written);
}

} // namespace markup_shown

// The tooltips and labels under `root` (and its own) that hold `written`, an
// agent's text with markup in it, and would draw it as anything but the
// characters written: each named by its class, object name and which text.
inline QStringList markupShownUnder(QWidget &root, const QString &written)
{
    const Qt::TextFormat tips = markup_shown::toolTipFormat();
    QStringList found;
    for (QWidget *widget : markup_shown::treeOf(root)) {
        for (const QString &tip : markup_shown::toolTipsOf(*widget))
            if (markup_shown::drawnOtherwise(tip, tips, written)) {
                found << markup_shown::nameOf(*widget, "tooltip");
                break;
            }
        const auto *label = qobject_cast<QLabel *>(widget);
        if (label && markup_shown::drawnOtherwise(label->text(), label->textFormat(), written))
            found << markup_shown::nameOf(*widget, "text");
    }
    return found;
}

// How many labels under `root` show `written` as written.
inline int labelsShowing(QWidget &root, const QString &written)
{
    int shown = 0;
    for (QWidget *widget : markup_shown::treeOf(root))
        if (const auto *label = qobject_cast<QLabel *>(widget))
            shown += textQtShows(label->text(), label->textFormat()).contains(written) ? 1 : 0;
    return shown;
}

// How many tooltips under `root` show `written` as written.
inline int toolTipsShowing(QWidget &root, const QString &written)
{
    const Qt::TextFormat tips = markup_shown::toolTipFormat();
    int shown = 0;
    for (QWidget *widget : markup_shown::treeOf(root))
        for (const QString &tip : markup_shown::toolTipsOf(*widget))
            shown += textQtShows(tip, tips).contains(written) ? 1 : 0;
    return shown;
}

} // namespace quorl
