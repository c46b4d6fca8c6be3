#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace quorl {

class ComposerCompletionController;

// The composer's text view: plain text only, offering every paste and drop
// to the attachments first and every key to the completion list first. Tab
// moves on to the composer's buttons, as in every other field, except
// while the completion list offers something for it to pick.
class AttachmentTextView final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit AttachmentTextView(QWidget *parent = nullptr);

    QPointer<ComposerCompletionController> completion;
    // True when it took the content as attachments.
    std::function<bool(const QMimeData &)> handleAttachments = [](const QMimeData &) { return false; };
    std::function<void()> onFocus = [] {};

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace quorl
