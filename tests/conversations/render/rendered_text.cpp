#include "rendered_text.h"

#include "conversations/composer/conversation_attachment.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_text_writer.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextFrame>

#include <gtest/gtest.h>

namespace quorl::testing {

RenderedText::RenderedText(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(TranscriptTextWriter::fillerProperty))
            continue;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            m_runs.push_back({fragment.fragment().text(), fragment.fragment().charFormat(), block});
        m_runs.push_back({QStringLiteral("\n"), block.charFormat(), block});
    }
}

QString RenderedText::text() const
{
    QString text;
    for (const RenderedRun &run : m_runs)
        text += run.text;
    return text;
}

QString RenderedText::marked(TranscriptMark mark) const
{
    QString text;
    for (const RenderedRun &run : m_runs)
        if (run.has(mark))
            text += run.text;
    return text;
}

const RenderedRun &RenderedText::run(const QString &part) const
{
    for (const RenderedRun &run : m_runs)
        if (run.text.contains(part))
            return run;
    ADD_FAILURE() << "No run holds " << part.toStdString() << " in: " << text().toStdString();
    static const RenderedRun none;
    return none;
}

std::vector<QString> RenderedText::anchors() const
{
    std::vector<QString> anchors;
    for (const RenderedRun &run : m_runs)
        if (run.format.isAnchor() && (anchors.empty() || anchors.back() != run.format.anchorHref()))
            anchors.push_back(run.format.anchorHref());
    return anchors;
}

void renderInto(QTextDocument &document, const TranscriptEntry &entry, bool expanded,
                const TranscriptRenderer *renderer)
{
    const TranscriptRenderer plain(QStringLiteral("Claude"), {}, false);
    (renderer ? *renderer : plain).render(document, entry, expanded);
}

QByteArray pngBytes(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ConversationAttachment pngAttachment(const std::string &name, int width, int height)
{
    return {name, name, "image/png", pngBytes(width, height), std::nullopt};
}

QTextFrame *frameOf(const RenderedRun &run)
{
    QTextCursor cursor(run.block);
    QTextFrame *frame = cursor.currentFrame();
    return frame == run.block.document()->rootFrame() ? nullptr : frame;
}

namespace {

TranscriptBox boxAt(const RenderedRun &run, bool inner)
{
    const std::vector<TranscriptBox> boxes = boxesOf(run.block);
    if (boxes.empty()) {
        ADD_FAILURE() << "No box holds " << run.text.toStdString();
        return {};
    }
    return inner ? boxes.back() : boxes.front();
}

} // namespace

TranscriptBox innerBoxOf(const RenderedRun &run)
{
    return boxAt(run, true);
}

TranscriptBox outerBoxOf(const RenderedRun &run)
{
    return boxAt(run, false);
}

} // namespace quorl::testing
