#include "conversations/views/transcript/transcript_clipboard.h"

#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "core/quorl_error.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace quorl {
namespace {

QString html(const QTextDocumentFragment &fragment)
{
    if (fragment.isEmpty())
        return QTextDocument().toHtml();
    const QString converted = fragment.toHtml();
    if (converted.isEmpty())
        throw QuorlError("The message could not be converted to formatted text.");
    return converted;
}

// The first character of the entry's own content, after its header.
int firstBodyPosition(const QTextDocument &document, int from, int to)
{
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().boolProperty(property(TranscriptMark::body)))
                return fragment.fragment().position();
    return -1;
}

} // namespace

void TranscriptClipboard::copyFormatted(const TranscriptEntry &entry, QClipboard &clipboard,
                                        const Conversion &conversion)
{
    TranscriptEntry reply;
    reply.id = entry.id;
    reply.role = "Assistant";
    reply.text = entry.text;
    QTextDocument rendered;
    TranscriptRenderer renderer(QStringLiteral("Assistant"),
                                [](const std::string &) { return TranscriptImage::unavailable(""); }, false,
                                ColourScheme::light);
    // Nothing lays this text out: the copy is the whole reply.
    renderer.keepWholeText();
    renderer.render(rendered, reply, true);

    // Inside the message's box, from the first content character on: the
    // box itself and the header stay behind, inner boxes come along as
    // frames, which HTML keeps.
    QTextDocument body;
    if (const auto card = firstBoxWithin(rendered, 0, rendered.characterCount() - 1)) {
        dropOutermostBox(rendered);
        const QTextBlock last = rendered.findBlock(card->lastPosition);
        const int end = last.position() + last.length() - 1;
        const int start = firstBodyPosition(rendered, card->firstPosition, end);
        if (start >= 0) {
            QTextCursor selection(&rendered);
            selection.setPosition(start);
            selection.setPosition(end, QTextCursor::KeepAnchor);
            QTextCursor into(&body);
            into.insertFragment(selection.selection());
            // A fragment put into an empty text leaves the first paragraph's
            // format behind, and with it the boxes that paragraph opens.
            into.movePosition(QTextCursor::Start);
            into.setBlockFormat(rendered.findBlock(start).blockFormat());
            turnBoxesIntoFrames(body);
        }
    }
    const QTextDocumentFragment fragment = body.isEmpty() ? QTextDocumentFragment() : QTextDocumentFragment(&body);
    const QString formatted = conversion ? conversion(fragment) : html(fragment);
    auto mime = std::make_unique<QMimeData>();
    mime->setHtml(formatted);
    mime->setText(QString::fromStdString(entry.text));
    clipboard.setMimeData(mime.release());
}

} // namespace quorl
