#include "conversations/views/composer/attachment_text_view.h"

#include "conversations/views/composer/composer_completion_controller.h"

#include <QKeyEvent>
#include <QMimeData>

namespace quorl {

AttachmentTextView::AttachmentTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void AttachmentTextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    onFocus();
}

void AttachmentTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (completion)
        completion->dismiss();
}

void AttachmentTextView::hideEvent(QHideEvent *event)
{
    QPlainTextEdit::hideEvent(event);
    if (completion)
        completion->dismiss();
}

void AttachmentTextView::keyPressEvent(QKeyEvent *event)
{
    if (completion && completion->handleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool AttachmentTextView::focusNextPrevChild(bool next)
{
    // Declining the move hands the key to keyPressEvent, and so to the list.
    if (completion && !completion->items().empty())
        return false;
    return QPlainTextEdit::focusNextPrevChild(next);
}

bool AttachmentTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasUrls() || source->hasImage() || source->hasFormat(QStringLiteral("image/png"))
           || source->hasFormat(QStringLiteral("image/tiff")) || QPlainTextEdit::canInsertFromMimeData(source);
}

void AttachmentTextView::insertFromMimeData(const QMimeData *source)
{
    if (source && handleAttachments(*source))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace quorl
