#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <QWidget>

#include <functional>

namespace quorl {

// One attachment shown whole in a fixed 720 × 560 panel: the image, the PDF
// or the start of the text, with its size and a way to save a copy. It keeps
// its own copy of the attachment.
class AttachmentPreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr int bytesOfText = 131'072;

    // "Done" (and Escape) runs `close`, or closes the window the panel is in.
    explicit AttachmentPreview(ConversationAttachment attachment, std::function<void()> close = {},
                               QWidget *parent = nullptr);

    // Shows the preview as a modal sheet over `parent` until "Done".
    static void present(const ConversationAttachment &attachment, QWidget *parent);

    // The first bytes of a text attachment as text, invalid UTF-8 replaced.
    static QString textOf(const ConversationAttachment &attachment);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void done();
    QWidget *content();
    void saveCopy();

    ConversationAttachment m_attachment;
    std::function<void()> m_close;
};

// The size of an attachment as the file manager writes one.
QString attachmentSize(const ConversationAttachment &attachment);

} // namespace quorl
