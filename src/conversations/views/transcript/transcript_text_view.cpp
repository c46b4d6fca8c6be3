#include "conversations/views/transcript/transcript_text_view.h"

#include "conversations/transcript/transcript_follow.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "conversations/views/transcript/transcript_action_button.h"
#include "conversations/views/transcript/transcript_entry_items.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/processes/serial_executor.h"
#include "platform/theme/quorl_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTimer>

namespace quorl {

TranscriptTextView::TranscriptTextView(Clock &clock, QWidget *parent)
    : QTextEdit(parent), m_clock(clock), m_disk(std::make_shared<SerialExecutor>())
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setMouseTracking(true);
    // Assistive technology walks the entries as a list's items, which the
    // text holds rather than widgets.
    announceAsList(*viewport(), transcriptEntryItems(*this));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QuorlTheme::canvas.in(colours));
    colours.setColor(QPalette::Text, QuorlTheme::ink.in(colours));
    setPalette(colours);

    auto *document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    setDocument(document);
    // Read-only text shows its selection, never a caret. The width is the
    // document layout's, so it is set once the document is in place.
    setCursorWidth(0);
    // The first resize replaces this inset with the reading column's.
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setLeftMargin(24);
    root.setRightMargin(24);
    root.setTopMargin(20);
    root.setBottomMargin(20);
    document->rootFrame()->setFrameFormat(root);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { liveScrolling = true; });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { liveScrolling = false; });
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { refreshControls(); });
}

TranscriptTextView::~TranscriptTextView() = default;

void TranscriptTextView::configure(TranscriptViewport *viewport)
{
    m_viewport = viewport;
    auto *surface = qobject_cast<TranscriptView *>(parentWidget());
    if (!viewport || !surface)
        return;
    // A view outside any window never takes the surface from one inside.
    if (surface->isVisible() || !viewport->surface || !viewport->surface->isVisible())
        viewport->surface = surface;
}

void TranscriptTextView::setRecords(std::vector<Record> records)
{
    m_records = std::move(records);
}

int TranscriptTextView::scrollY() const
{
    return verticalScrollBar()->value();
}

double TranscriptTextView::textBottom() const
{
    return std::max<double>(document()->documentLayout()->documentSize().height(), viewport()->height());
}

QRectF TranscriptTextView::visibleRect() const
{
    return QRectF(horizontalScrollBar()->value(), scrollY(), viewport()->width(), viewport()->height());
}

bool TranscriptTextView::isNearTail() const
{
    return TranscriptFollow::isNearTail(visibleRect().bottom(), textBottom());
}

bool TranscriptTextView::selectionEmpty() const
{
    return !textCursor().hasSelection();
}

void TranscriptTextView::scrollToTail()
{
    QScrollBar *bar = verticalScrollBar();
    const int target = std::max(0, bar->maximum());
    if (bar->value() == target)
        return;
    m_scrollingToTail = true;
    bar->setValue(target);
    m_scrollingToTail = false;
}

void TranscriptTextView::asPerson(const std::function<void()> &scroll)
{
    if (m_scrollingToTail) {
        scroll();
        return;
    }
    ++m_personScrolling;
    scroll();
    --m_personScrolling;
}

void TranscriptTextView::scrolled()
{
    const int origin = scrollY();
    TranscriptFollow::ScrollState state;
    state.originChanged = m_scrollOrigin != origin;
    m_scrollOrigin = origin;
    state.scrollingToTail = m_scrollingToTail;
    state.documentMode = documentMode;
    state.byPerson = m_personScrolling > 0 || liveScrolling;
    state.pinned = pinnedToTail;
    state.selectionEmpty = selectionEmpty();
    switch (TranscriptFollow::afterScroll(state)) {
    case TranscriptFollow::Step::scrollToTail:
        scrollToTail();
        break;
    case TranscriptFollow::Step::repin:
        pinnedToTail = isNearTail();
        break;
    case TranscriptFollow::Step::nothing:
        break;
    }
    refreshControls();
    publishTailState();
}

void TranscriptTextView::publishTailState()
{
    QPointer<TranscriptTextView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_viewport)
            return;
        self->m_viewport->setCanJumpToLatest(!self->isNearTail());
        Q_EMIT self->tailStatePublished();
    });
}

std::optional<TranscriptTextView::ReadingAnchor> TranscriptTextView::readingAnchor() const
{
    if (document()->isEmpty())
        return std::nullopt;
    const QRectF visible = visibleRect();
    const int position = document()->documentLayout()->hitTest(QPointF(visible.center().x(), visible.top()),
                                                                Qt::FuzzyHit);
    if (position < 0)
        return std::nullopt;
    QTextCursor at(document());
    at.setPosition(std::min(position, document()->characterCount() - 1));
    const QRect line = cursorRect(at);
    return ReadingAnchor{at.position(), double(line.top())};
}

void TranscriptTextView::restoreReadingAnchor(int character, double offset)
{
    if (character < 0 || character >= document()->characterCount() - 1)
        return;
    QTextCursor at(document());
    at.setPosition(character);
    const double top = cursorRect(at).top() + scrollY();
    asPerson([&] { verticalScrollBar()->setValue(std::max(0, int(std::lround(top - offset)))); });
}

std::optional<QRectF> TranscriptTextView::blockRect(int index, bool outer) const
{
    if (index < 0 || index >= document()->characterCount() - 1)
        return std::nullopt;
    const std::optional<TranscriptBoxSpan> span = boxAround(*document(), index, outer ? 0 : -1);
    return span ? boxRect(*document(), *span) : std::nullopt;
}

std::optional<QRectF> TranscriptTextView::entryBox(const Record &record) const
{
    if (record.length <= 0)
        return std::nullopt;
    // The entry's card, or its notice's box.
    const auto span = firstBoxWithin(*document(), record.location, record.location + record.length - 1);
    return span ? boxRect(*document(), *span) : std::nullopt;
}

std::pair<std::size_t, std::size_t> TranscriptTextView::recordsAround(double top, double bottom) const
{
    // Boxes follow each other down the text; a record without one counts
    // as lying where the last boxed record before it ends.
    const auto bottomOf = [this](std::size_t index) {
        for (std::size_t back = 0; back < 8 && back <= index; ++back)
            if (const auto box = entryBox(m_records[index - back]))
                return box->bottom();
        return -1.0;
    };
    const auto topOf = [this](std::size_t index) {
        for (std::size_t back = 0; back < 8 && back <= index; ++back)
            if (const auto box = entryBox(m_records[index - back]))
                return back == 0 ? box->top() : box->bottom();
        return -1.0;
    };
    std::size_t low = 0;
    std::size_t high = m_records.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (bottomOf(middle) < top)
            low = middle + 1;
        else
            high = middle;
    }
    const std::size_t first = low > 0 ? low - 1 : 0;
    high = m_records.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (topOf(middle) <= bottom)
            low = middle + 1;
        else
            high = middle;
    }
    return {first, std::min(m_records.size(), low + 1)};
}

void TranscriptTextView::setReadingColumn(double width)
{
    QTextFrame *root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const double inset = TranscriptFollow::horizontalInset(width);
    if (format.leftMargin() == inset && format.topMargin() == TranscriptFollow::verticalInset
        && format.rightMargin() == inset && format.bottomMargin() == TranscriptFollow::verticalInset)
        return;
    format.setLeftMargin(inset);
    format.setRightMargin(inset);
    format.setTopMargin(TranscriptFollow::verticalInset);
    format.setBottomMargin(TranscriptFollow::verticalInset);
    root->setFrameFormat(format);
}

void TranscriptTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    setReadingColumn(viewport()->width());
    if (TranscriptFollow::keepsTailOnResize(pinnedToTail, documentMode, selectionEmpty()))
        scrollToTail();
    refreshControls();
}

void TranscriptTextView::keyPressEvent(QKeyEvent *event)
{
    asPerson([&] { QTextEdit::keyPressEvent(event); });
}

void TranscriptTextView::timerEvent(QTimerEvent *event)
{
    // Qt's timer here scrolls while a drag selects past the edge.
    asPerson([&] { QTextEdit::timerEvent(event); });
}

void TranscriptTextView::wheelEvent(QWheelEvent *event)
{
    asPerson([&] { QTextEdit::wheelEvent(event); });
}

void TranscriptTextView::mousePressEvent(QMouseEvent *event)
{
    updateHover(event->position().toPoint());
    m_pressing = true;
    m_pressPoint = event->position().toPoint();
    asPerson([&] { QTextEdit::mousePressEvent(event); });
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent *event)
{
    updateHover(event->position().toPoint());
    asPerson([&] { QTextEdit::mouseMoveEvent(event); });
}

void TranscriptTextView::mouseReleaseEvent(QMouseEvent *event)
{
    asPerson([&] { QTextEdit::mouseReleaseEvent(event); });
    const bool wasPressing = std::exchange(m_pressing, false);
    // A click, not a drag that ends over a link, follows the link.
    if (wasPressing && event->button() == Qt::LeftButton
        && (event->position().toPoint() - m_pressPoint).manhattanLength() < 4)
        clickLink(characterAt(event->position().toPoint()));
    if (auto held = std::exchange(heldUpdate, {}))
        held();
}

void TranscriptTextView::leaveEvent(QEvent *event)
{
    QTextEdit::leaveEvent(event);
    setHoveredEntry(std::nullopt);
}

int TranscriptTextView::characterAt(const QPoint &point) const
{
    const QPointF inDocument = QPointF(point) + QPointF(horizontalScrollBar()->value(), scrollY());
    return document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
}

void TranscriptTextView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QPointF offset(horizontalScrollBar()->value(), scrollY());
        painter.translate(-offset);
        paintTranscriptBlocks(painter, *document(), QRectF(event->rect()).translated(offset));
    }
    QTextEdit::paintEvent(event);
    painted();
}

void TranscriptTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenuAt(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quorl
