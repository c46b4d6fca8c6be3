#include "conversations/views/transcript/transcript_view.h"

#include "conversations/transcript/transcript_grouping.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/views/transcript/transcript_entry_run.h"
#include "conversations/views/transcript/transcript_rendered_slice.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/time/clock.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimerEvent>

#include <cmath>
#include <numeric>
#include <span>

// The fill of a long transcript opened at its end: the entries before its
// opening are grouped a part at a time and rendered a slice at a time
// between frames, each slice in one turn and put in in the next.
namespace quorl {
namespace {

// A slice ends early once rendering it took this long: putting it in and
// laying it out, in the next turn, take about as long again, and the frame
// is drawn after.
constexpr Duration fillRendering = std::chrono::milliseconds(3);
// How many of the entries before a long transcript's opening are grouped
// in a turn, and how many entries of a list that arrived whole are learnt.
constexpr std::size_t groupedPart = 500;
constexpr std::size_t learntPerTurn = 2000;

} // namespace

std::size_t TranscriptView::unfilledBefore(std::size_t index) const
{
    return std::clamp(index, m_gapBegin, std::max(m_gapBegin, m_gapEnd)) - m_gapBegin;
}

void TranscriptView::scheduleFill()
{
    if ((m_gapBegin >= m_gapEnd && !m_grouping) || m_fill.isActive())
        return;
    m_fill.start(0, this);
}

void TranscriptView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_fill.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_fill.stop();
    fillGap();
}

void TranscriptView::groupEarlierEntries(std::size_t count)
{
    if (!m_grouping)
        return;
    EarlierGrouping &grouping = *m_grouping;
    // A part ends before an entry where nothing links the entries on its two
    // sides, so that the parts show what grouping them together would; the
    // rest of the entries are one part.
    std::size_t end = grouping.cut;
    if (count < grouping.cut - grouping.next) {
        if (grouping.unlinked.empty())
            grouping.unlinked = TranscriptVisibleCache::unlinked(m_given, grouping.cut);
        end = grouping.next + count;
        while (end < grouping.cut && !(grouping.unlinked[end] && TranscriptVisibleCache::standsAlone(*m_given[end])))
            ++end;
    }
    // Before the opening's entries no run of work is the last one, the
    // one still being done.
    const SharedTranscriptEntries part = TranscriptGrouping::visibleEntries(
        std::span(m_given).subspan(grouping.next, end - grouping.next), m_expansions, false, m_searching);
    m_visible.openedPart(m_given, grouping.next, end, part.size());
    const auto at = std::ptrdiff_t(grouping.grouped);
    m_entries.insert(m_entries.begin() + at, part.begin(), part.end());
    m_lengths.insert(m_lengths.begin() + at, part.size(), 0);
    m_gapEnd += part.size();
    grouping.grouped += part.size();
    grouping.next = end;
    if (end == grouping.cut)
        m_grouping.reset();
}

void TranscriptView::fillGap()
{
    if (!m_viewport || (m_gapBegin >= m_gapEnd && !m_grouping))
        return;
    m_arrivals.learn(m_given, learntPerTurn);
    // A part of the earlier entries is grouped in a turn of its own, before
    // the fill reaches the entries not grouped yet.
    if (m_grouping && m_grouping->grouped < m_gapBegin + fillSlice) {
        groupEarlierEntries(groupedPart);
        scheduleFill();
        return;
    }
    if (m_gapBegin >= m_gapEnd)
        return;
    if (m_slice) {
        putSliceIn();
        scheduleFill();
        return;
    }
    const std::size_t from = m_gapBegin;
    // Rendered apart, where no layout follows each entry, after the entry
    // before them, and put in in one edit in the next turn.
    QTextDocument slice;
    const TranscriptRenderer renderer = makeRenderer(ColourScheme(m_scheme));
    const Date started = m_clock.now();
    std::vector<int> lengths = renderEntryRun(
        slice, std::min(m_gapEnd, from + fillSlice) - from,
        [&](std::size_t index) -> const TranscriptEntry & { return *m_entries[from + index]; },
        from > 0 ? m_entries[from - 1].get() : nullptr,
        [&](QTextDocument &into, const TranscriptEntry &entry) {
            m_rendering(renderer, into, entry, wasOpen(entry.id));
        },
        [&] { return m_clock.now() - started >= fillRendering; });
    const QTextBlock first = slice.begin();
    const QTextBlock last = slice.lastBlock();
    m_slice = std::make_unique<TranscriptRenderedSlice>(
        TranscriptRenderedSlice{QTextDocumentFragment(&slice), first.blockFormat(), first.charFormat(),
                                last.blockFormat(), last.charFormat(), slice.characterCount() - 1, std::move(lengths)});
    scheduleFill();
}

void TranscriptView::putSliceIn()
{
    const std::unique_ptr<TranscriptRenderedSlice> slice = std::move(m_slice);
    std::vector<int> &lengths = slice->lengths;
    TranscriptTextView &text = *m_text;
    const std::size_t from = m_gapBegin;
    const std::size_t to = from + lengths.size();
    // The slice's text, and the line feed that now goes between it and the
    // text after the gap.
    const int sliceText = slice->characters;
    const int added = sliceText + 1;

    QTextDocument &document = *text.document();
    QAbstractTextDocumentLayout &layout = *document.documentLayout();
    // The text before the gap ends where the line feed of the first entry
    // after it begins; the slice goes in at the start of that entry's first
    // paragraph.
    const int gapAt = std::accumulate(m_lengths.begin(), m_lengths.begin() + std::ptrdiff_t(from), 0);
    const int at = from == 0 ? 0 : gapAt + 1;
    const bool following = text.pinnedToTail && !text.textCursor().hasSelection();
    const double heightBefore = layout.documentSize().height();
    const int point = text.verticalScrollBar()->value();
    // The person reads the text after the gap while no more of the text
    // before it shows than the inset above the first entry, as before the
    // first slice; that text then stays where it stands, and the text read
    // above the gap stays where it is anyway.
    const bool readingAfterGap =
        from == 0
        || point + document.rootFrame()->frameFormat().topMargin()
               >= layout.blockBoundingRect(document.findBlock(gapAt)).bottom();
    {
        const TranscriptTextView::ControlsHold hold(text);
        const QTextBlock next = document.findBlock(at);
        const QTextBlockFormat nextFormat = next.blockFormat();
        const QTextCharFormat nextChars = next.charFormat();
        QTextCursor edit(&document);
        edit.beginEditBlock();
        edit.setPosition(at);
        edit.insertFragment(slice->text);
        // Qt gives the slice's first paragraph the look of the one it went
        // into, which is the first after the gap.
        edit.setPosition(at);
        edit.setBlockFormat(slice->firstFormat);
        edit.setBlockCharFormat(slice->firstChars);
        // The slice's last paragraph took in that one.
        edit.setPosition(at + sliceText);
        edit.insertBlock(nextFormat, nextChars);
        edit.setPosition(at + sliceText);
        edit.setBlockFormat(slice->lastFormat);
        edit.setBlockCharFormat(slice->lastChars);
        edit.endEditBlock();
    }

    // The records of the text before the gap stand; those after it move on
    // by the slice, and the slice's go between them.
    std::vector<TranscriptTextView::Record> records = text.takeRecords();
    const auto after = records.begin() + std::ptrdiff_t(from);
    for (auto record = after; record != records.end(); ++record)
        record->location += added;
    if (from == 0) {
        // The line feed belongs to the entry whose first paragraph it
        // begins: the first after the gap.
        ++m_lengths[m_gapEnd];
        --after->location;
        ++after->length;
    } else {
        // The line feed before the gap now begins the slice's first entry.
        ++lengths.front();
    }
    std::vector<TranscriptTextView::Record> filled;
    filled.reserve(to - from);
    for (std::size_t index = from, start = gapAt; index < to; start += lengths[index - from], ++index) {
        m_lengths[index] = lengths[index - from];
        filled.push_back({m_entries[index], int(start), m_lengths[index]});
    }
    records.insert(after, std::make_move_iterator(filled.begin()), std::make_move_iterator(filled.end()));
    text.setRecords(std::move(records));
    announceItemsChanged(*text.viewport(), m_announce);
    m_gapBegin = to;
    layout.blockBoundingRect(document.lastBlock());
    if (following) {
        text.scrollToTail();
    } else if (readingAfterGap) {
        const double grown = layout.documentSize().height() - heightBefore;
        const bool pinned = text.pinnedToTail;
        text.verticalScrollBar()->setValue(point + int(std::lround(grown)));
        text.pinnedToTail = pinned;
    }
    text.refreshControls();
    text.publishTailState();
}

} // namespace quorl
