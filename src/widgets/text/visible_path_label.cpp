#include "widgets/text/visible_path_label.h"

#include "core/text/visible_path.h"
#include "widgets/style/assistive_names.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace quorl {

VisiblePathLabel::VisiblePathLabel(QString path, ThemeColour colour, const QFont &font, QWidget *parent)
    : ThemedLabel(visiblePath(path), colour, font, parent), m_path(std::move(path))
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAssistiveName(*this, m_path);
}

QString VisiblePathLabel::selectedPath() const
{
    if (!hasSelectedText())
        return {};
    return m_path.mid(selectionStart(), selectedText().size());
}

void VisiblePathLabel::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        if (hasSelectedText())
            copy();
        event->accept();
        return;
    }
    ThemedLabel::keyPressEvent(event);
}

void VisiblePathLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The label's own handling puts the drawn pictures in the selection
    // that a middle click pastes; the path's characters replace them.
    ThemedLabel::mouseReleaseEvent(event);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelectedText())
        clipboard->setText(selectedPath(), QClipboard::Selection);
}

void VisiblePathLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The label's standard menu copies the drawn pictures; this one holds
    // the same two actions and copies the path's characters. It pops up
    // rather than runs its own loop, so the label may go while it is open.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pathMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copying = menu->addAction(QStringLiteral("&Copy"), this, &VisiblePathLabel::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(hasSelectedText());
    menu->addAction(QStringLiteral("Select All"), this, [this] { setSelection(0, int(text().size())); })
        ->setShortcut(QKeySequence::SelectAll);
    menu->popup(event->globalPos());
}

void VisiblePathLabel::copy() const
{
    QGuiApplication::clipboard()->setText(selectedPath());
}

} // namespace quorl
