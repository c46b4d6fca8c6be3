#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_grouping.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "core/json/json_value.h"
#include "platform/theme/colour_scheme.h"
#include "platform/theme/quorl_theme.h"
#include "screens/screen_catalog.h"
#include "screens/transcript_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

namespace quorl::testing {

namespace {

constexpr int sceneHeight = 1000;

// A plain read-only text view that draws the transcript's block frames
// under the text, as the transcript view does.
class TranscriptPage final : public QTextEdit {
public:
    TranscriptPage()
    {
        setReadOnly(true);
        setAccessibleName(QStringLiteral("Transcript"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, QuorlTheme::canvas.in(colours));
        colours.setColor(QPalette::Text, QuorlTheme::ink.in(colours));
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(viewport());
            const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
            painter.translate(-offset);
            paintTranscriptBlocks(painter, *document(), QRectF(event->rect()).translated(offset));
        }
        QTextEdit::paintEvent(event);
    }
};

// The fixture conversation, scrolled to `top`.
QWidget *transcriptScene(int top)
{
    auto *page = new TranscriptPage;
    const ColourScheme scheme = schemeOf(QApplication::palette());
    const TranscriptRenderer renderer(QStringLiteral("Claude"), fixtureImage, false, scheme);
    const TranscriptGrouping::OpenState open{
        {"activity-group:t3", true}, {"t3", true}, {"t5", true}, {"m3", true}};
    // Rendered before the page lays it out, then given its image handler.
    auto *rendered = new QTextDocument(page);
    QTextDocument &document = *rendered;
    {
        const TranscriptRenderer::Edit edit(document);
        for (const TranscriptEntry &entry : TranscriptGrouping::visibleEntries(fixtureConversation(), open, false, false)) {
            const auto found = open.find(entry.id);
            renderer.render(document, entry, found != open.end() && found->second);
        }
    }
    document.setDocumentMargin(16);
    TranscriptResponsiveImage::install(document);
    page->setDocument(rendered);
    page->setTextCursor(QTextCursor(&document));
    // Scrolled once shown, when the page has its size and its layout.
    QTimer::singleShot(0, page, [page, top] { page->verticalScrollBar()->setValue(top); });
    return page;
}

} // namespace

void addTranscriptScreens(ScreenCatalog &catalog)
{
    // One conversation, drawn in pages a person can read at full size; the
    // last page ends at the conversation's end.
    for (int page = 0; page < 3; ++page)
        catalog.add({QStringLiteral("transcript"), QStringLiteral("conversation-%1").arg(page + 1),
                     {900, sceneHeight}, [page](ViewFixture &) { return transcriptScene(page * (sceneHeight - 40)); }});
}

} // namespace quorl::testing
