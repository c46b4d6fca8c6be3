#include "conversations/transcript/transcript_renderer.h"

#include "conversations/composer/attachment_preview_image.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_markdown.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/transcript/transcript_notices.h"
#include "conversations/transcript/transcript_pictures.h"
#include "conversations/transcript/transcript_render_context.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/transcript/transcript_text_blocks.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

#include <cmark-gfm.h>

namespace quorl {
namespace {

bool isRoleAmong(const std::string &role, std::initializer_list<const char *> roles)
{
    for (const char *candidate : roles)
        if (role == candidate)
            return true;
    return false;
}

bool asksQuestions(const TranscriptEntry &entry)
{
    return entry.tool && entry.tool->name == "AskUserQuestion" && !entry.tool->input["questions"].array().empty();
}

// The part of a tool's input a folded line names, kept to one short line.
QString toolDetail(const TranscriptEntry &entry)
{
    if (!entry.tool)
        return {};
    for (const char *key : {"command", "file_path", "notebook_path", "pattern", "description"})
        if (const auto value = entry.tool->input[key].string()) {
            QString detail = QString::fromStdString(*value);
            detail.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return detail.left(180);
        }
    return {};
}

// The platform's byte count in the file style: decimal units, the locale's
// digits.
QString byteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

void renderCard(TranscriptRenderContext &context, const TranscriptEntry &entry, bool expanded)
{
    const bool person = entry.category() == TranscriptEntry::Category::person && !entry.line;
    const bool foldable = entry.isFoldable();
    const bool open = expanded || !foldable;

    RoundedTextBlock card;
    card.background = context.colour(person ? QuorlTheme::user : foldable ? QuorlTheme::code : QuorlTheme::card);
    card.border = person ? QColor(Qt::transparent) : context.colour(QuorlTheme::border);
    card.borderWidth = 1;
    const double padding = open ? 14 : 8;
    card.padding = QMarginsF(padding, padding, padding, padding);
    card.margins = person ? QMarginsF(48, 0, 0, 0) : QMarginsF(0, 0, 48, 0);
    const QColor ink = context.colour(person ? QuorlTheme::onUser : QuorlTheme::ink);

    TranscriptTextWriter &writer = context.writer;
    writer.enterBox(card);

    QString label = entry.role == "Assistant" ? context.renderer.assistantName() : QString::fromStdString(entry.role);
    if (foldable) {
        label.prepend(expanded ? QStringLiteral("▾ ") : QStringLiteral("▸ "));
        if (const QString detail = toolDetail(entry); !detail.isEmpty())
            label += QStringLiteral(" · ") + detail;
        label += expanded ? QStringLiteral(" · Hide details") : QStringLiteral(" · Show details");
    }
    QTextBlockFormat headerStyle = TranscriptRenderContext::baseStyle(0);
    headerStyle.setBottomMargin(7);
    const QColor headerColour = person ? TranscriptRenderContext::withAlpha(context.colour(QuorlTheme::onUser), 0.72)
                                       : context.colour(QuorlTheme::muted);
    QTextCharFormat header = TranscriptRenderContext::chars(context.font(13, QFont::DemiBold), headerColour);
    if (foldable) {
        QTextCharFormat line = header;
        line.setAnchor(true);
        line.setAnchorHref(QString::fromLatin1(TranscriptAction::disclosure));
        line.setProperty(property(TranscriptMark::disclosure), QString::fromStdString(entry.id));
        const bool failed = entry.result ? entry.result->isError : entry.role.starts_with("Tool error");
        if (!entry.activityGroup && failed)
            line.setForeground(context.systemColour(CodeColour::red));
        writer.append(label, line, headerStyle);
    } else {
        writer.append(label, header, headerStyle);
    }
    writer.append(QStringLiteral("\n"), header, headerStyle);

    if (!entry.activityGroup && open) {
        writer.pushMark(property(TranscriptMark::body), true);
        const MarkdownDocument document(entry.text);
        MarkdownWalk(context).appendChildren(document.root(), ink, person, 0);
        const QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
        for (const ConversationAttachment &attachment : entry.attachments) {
            QTextCharFormat action;
            action.setAnchor(true);
            action.setAnchorHref(QString::fromLatin1(TranscriptAction::image));
            writer.setMark(action, property(TranscriptMark::image),
                           QVariant::fromValue(TranscriptImageAttachment{attachment}));
            // A picture not decoded yet, or not at all, leaves the caption alone.
            const TranscriptPictureFit fit{QSizeF(320, 240)};
            const TranscriptPicture picture = context.renderer.picture(attachment, fit);
            if (picture.state == TranscriptPicture::State::decoded) {
                QTextCharFormat object = action;
                object.merge(TranscriptResponsiveImage::format(picture.image, fit.bounds(picture.previewSize)));
                writer.appendObject(object, style);
                QTextCharFormat end = TranscriptRenderContext::chars(context.font(16), ink);
                end.merge(action);
                writer.append(QStringLiteral("\n"), end, style);
            }
            QTextCharFormat caption = TranscriptRenderContext::chars(context.font(12),
                                                                     TranscriptRenderContext::withAlpha(ink, 0.75));
            caption.merge(action);
            writer.append(QString::fromStdString(attachment.name) + QStringLiteral(" · ")
                              + byteCount(attachment.data.size()) + QStringLiteral(" · Open preview"),
                          caption, style);
            TranscriptTextWriter::clearMark(caption, property(TranscriptMark::image));
            caption.setAnchor(false);
            caption.clearProperty(QTextFormat::AnchorHref);
            writer.append(QStringLiteral("\n"), caption, style);
        }
        writer.popMark();
    }
    writer.exitBox();
    context.spacer(18);
}

} // namespace

TranscriptRenderer::TranscriptRenderer(QString assistantName, ImageLookup imageLookup, bool documentMode,
                                       ColourScheme scheme)
    : m_assistantName(std::move(assistantName)), m_imageLookup(std::move(imageLookup)), m_documentMode(documentMode),
      m_scheme(scheme)
{
}

TranscriptPicture TranscriptRenderer::picture(const ConversationAttachment &attachment,
                                              const TranscriptPictureFit &fit) const
{
    if (m_pictureLookup)
        return m_pictureLookup(attachment, fit);
    const std::optional<QImage> preview = previewImage(attachment);
    if (!preview || preview->width() <= 0 || preview->height() <= 0)
        return {TranscriptPicture::State::undecodable, {}, {}};
    return {TranscriptPicture::State::decoded, *preview, preview->size()};
}

TranscriptRenderer::Edit::Edit(QTextDocument &document) : m_cursor(&document)
{
    m_cursor.beginEditBlock();
}

TranscriptRenderer::Edit::~Edit()
{
    m_cursor.endEditBlock();
}

namespace {

constexpr const char *schemeProperty = "quorlTranscriptScheme";

} // namespace

std::optional<ColourScheme> TranscriptRenderer::renderedScheme(const QTextDocument &document)
{
    const QVariant scheme = document.property(schemeProperty);
    if (!scheme.isValid())
        return std::nullopt;
    return ColourScheme(scheme.toInt());
}

void TranscriptRenderer::removeFrom(QTextDocument &document, int position)
{
    QTextCursor tail(&document);
    tail.setPosition(position);
    const QTextBlock before = tail.block();
    const QTextBlockFormat paragraph = before.blockFormat();
    const QTextCharFormat chars = before.charFormat();
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    if (position > 0) {
        tail.setBlockFormat(paragraph);
        tail.setBlockCharFormat(chars);
    }
}

void TranscriptRenderer::prepare(QTextDocument &document)
{
    // Asked on every render, so the document remembers; looking for its
    // layout among its children each time would walk every frame.
    static constexpr const char *prepared = "quorlTranscriptPrepared";
    if (document.property(prepared).toBool())
        return;
    document.setProperty(prepared, true);
    document.setUndoRedoEnabled(false);
    if (document.findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        TranscriptResponsiveImage::install(document);
    QObject::connect(&document, &QTextDocument::documentLayoutChanged, &document,
                     [&document] { TranscriptResponsiveImage::install(document); });
}

TranscriptShownLimits TranscriptRenderer::limits() const
{
    return m_wholeText ? TranscriptShownLimits::whole() : TranscriptShownLimits::shown();
}

void TranscriptRenderer::render(QTextDocument &into, const TranscriptEntry &entry, bool expanded) const
{
    prepare(into);
    into.setProperty(schemeProperty, int(m_scheme));
    const Edit edit(into);
    TranscriptTextWriter writer(into, limits().paragraph);
    TranscriptRenderContext context(*this, writer);
    if (isRoleAmong(entry.role, {"Interrupted", "Interrupted during a tool call"}))
        renderInterruption(context, entry);
    else if (asksQuestions(entry))
        renderQuestions(context, entry);
    else if (entry.line)
        renderCard(context, entry, expanded);
    else if (entry.archive || isRoleAmong(entry.role, {"Context compacted", "History unavailable", "Cache cooled"}))
        renderHistoryNotice(context, entry);
    else if (entry.category() == TranscriptEntry::Category::notice && entry.attachments.empty())
        renderHistoryNotice(context, entry);
    else
        renderCard(context, entry, expanded);
}

void TranscriptRenderer::renderDocument(QTextDocument &into, const std::string &markdown) const
{
    const MarkdownDocument document(markdown);
    if (!cmark_node_first_child(document.root()))
        return;
    prepare(into);
    into.setProperty(schemeProperty, int(m_scheme));
    const Edit edit(into);
    TranscriptTextWriter writer(into, limits().paragraph);
    TranscriptRenderContext context(*this, writer);
    const RoundedTextBlock outer;
    writer.enterBox(outer);
    writer.pushMark(property(TranscriptMark::body), true);
    MarkdownWalk(context).appendChildren(document.root(), context.colour(QuorlTheme::ink), false, 0);
    writer.popMark();
    writer.exitBox();
    writer.finish();
}

} // namespace quorl
