#include "conversations/views/transcript/transcript_view.h"

#include "conversations/transcript/transcript_image_cache.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_update_plan.h"
#include "conversations/views/transcript/transcript_entry_run.h"
#include "conversations/views/transcript/transcript_rendered_slice.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/theme/colour_scheme.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <numeric>
#include <span>

// The render of an update: the visible entries rendered again from the
// first that changed, the selection and the reading place carried across.
namespace quorl {

void TranscriptView::apply(const SharedTranscriptEntries &entries, std::optional<OpeningCut> cut)
{
    if (!m_viewport)
        return;
    TranscriptTextView &text = *m_text;
    if (text.pressing()) {
        QPointer<TranscriptView> self(this);
        text.heldUpdate = [self] {
            if (self)
                self->rerender();
        };
        return;
    }
    TranscriptViewport &viewport = *m_viewport;
    text.configure(&viewport);
    const bool actionsChanged = bool(text.historyAction) != bool(m_input.historyAction)
                                || bool(text.runCode) != bool(m_input.runCode);
    text.historyActionsEnabled = m_input.historyActionsEnabled;
    text.historyAction = m_input.historyAction;
    text.runCode = m_input.runCode;
    m_images->configure(m_input.imageRoots, m_input.mediaRevision);
    m_images->pictures().setPixelRatio(devicePixelRatioF());

    groupEarlierEntries();
    // A long transcript opened on an empty text shows its end at once: only
    // the entries from near it on are grouped now.
    std::optional<TranscriptVisibleCache::Opening> opening;
    if (opensAtEnd() && !cut)
        opening = m_visible.lastVisible(entries, openedAlone, viewport.expandedActivity, m_input.working,
                                        viewport.searching);
    else if (opensAtEnd() && cut->at)
        opening = m_visible.openAt(entries, *cut->at, viewport.expandedActivity, m_input.working, viewport.searching);
    // The visible entries: the first `reused` of the last ones, then `tail`.
    const std::size_t unchanged = std::exchange(m_unchanged, SIZE_MAX);
    TranscriptVisibleCache::Shown shown =
        opening ? TranscriptVisibleCache::Shown{0, std::move(opening->visible)}
                : m_visible.visible(entries, unchanged, viewport.expandedActivity, m_input.working,
                                    viewport.searching);
    std::size_t reused = shown.reused;
    SharedTranscriptEntries &tail = shown.tail;
    const ColourScheme scheme = schemeOf(palette());
    const bool mediaChanged = std::int64_t(m_images->version()) != m_mediaVersion || int(scheme) != m_scheme;
    const bool expansionChanged = m_expansions != viewport.expandedActivity || m_searching != viewport.searching;
    const bool restyle = (mediaChanged || expansionChanged) && !m_entries.empty();
    const auto openBefore = [this](const std::string &id) { return wasOpen(id); };
    const auto nowOpen = [this](const std::string &id) { return isOpen(id); };
    if (mediaChanged && reused > 0) {
        // Every entry renders again, each one from the list that now holds it.
        tail.insert(tail.begin(), m_entries.begin(), m_entries.begin() + std::ptrdiff_t(reused));
        reused = 0;
    }
    std::size_t kept =
        reused + TranscriptUpdatePlan::keptPrefix(std::span(m_entries).subspan(std::min(reused, m_entries.size())), tail,
                                                  openBefore, nowOpen, mediaChanged);
    const std::size_t visibleCount = reused + tail.size();
    // Without a restyle the open states are the same as before, so keeping
    // every entry means nothing changed.
    if (!restyle && kept == visibleCount && kept == m_entries.size()) {
        // The history and Run buttons come and go with their actions.
        if (actionsChanged)
            text.refreshControls();
        return;
    }
    // A list cut back into the entries still to be filled in leaves none of
    // the text after them: it renders anew.
    if (kept == visibleCount && kept > m_gapBegin && kept <= m_gapEnd)
        kept = 0;
    // A slice rendered for the text as it stood may no longer fit it.
    m_slice.reset();
    const int keptLength = std::accumulate(m_lengths.begin(), m_lengths.begin() + std::ptrdiff_t(kept), 0);

    QTextDocument &document = *text.document();
    TranscriptUpdatePlan::ScrollSituation situation;
    situation.documentMode = m_input.documentMode;
    situation.emptyText = document.isEmpty();
    situation.following = text.pinnedToTail && !text.textCursor().hasSelection();
    situation.restyle = restyle;
    situation.mediaOnly = mediaChanged && !expansionChanged;
    const TranscriptUpdatePlan::ScrollPlan plan = TranscriptUpdatePlan::plan(situation);
    const std::optional<TranscriptTextView::ReadingAnchor> anchor =
        plan.takeAnchor ? text.readingAnchor() : std::nullopt;
    const int point = text.verticalScrollBar()->value();
    const QTextCursor selected = text.textCursor();
    const int selectionAnchor = selected.anchor();
    const int selectionPosition = selected.position();
    const QString oldText = mediaChanged ? document.toRawText() : QString();

    std::optional<TranscriptTextView::ControlsHold> hold(std::in_place, text);
    const TranscriptRenderer renderer = makeRenderer(scheme);
    // A long transcript drawn anew while its end is followed shows that end
    // at once; the entries before it are not rendered yet.
    const bool fromTail = kept == 0 && plan.followTail && !anchor && !m_input.documentMode
                          && visibleCount > openingEntries + fillSlice;
    const std::size_t renderFrom = fromTail ? visibleCount - openingEntries : kept;
    // Every archive notice with a path links; whether its payload is there,
    // and inside the archive roots, is asked off the main thread when the
    // person clicks it.
    std::vector<int> lengths(m_lengths.begin(), m_lengths.begin() + std::ptrdiff_t(kept));
    // Qt lays a text out at the pane's whole width, and again once its
    // scroll bar shows. The last entries of a long transcript are taller
    // than a pane, so they are laid out beside the bar from the start; the
    // bar is then left to show as the text asks.
    const bool besideBar = fromTail && !text.verticalScrollBar()->isVisible();
    if (besideBar)
        text.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Building the last screen and drawing it each take a frame's worth on
    // a cold start (Qt loads the fonts' engines at the layout and their
    // glyphs at the paint), so the paint waits for the next turn.
    const bool paintHeld = fromTail && holdPaintOneTurn();
    {
        // One edit: Qt lays the text out once, at its
        // end, for the removal and every rendering together.
        const TranscriptRenderer::Edit pass(document);
        QTextCursor edit(&document);
        const QTextBlock joint = document.findBlock(keptLength);
        const QTextBlockFormat jointFormat = keptLength == 0 ? QTextBlockFormat() : joint.blockFormat();
        const QTextCharFormat jointChars = keptLength == 0 ? QTextCharFormat() : joint.charFormat();
        edit.setPosition(keptLength);
        edit.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        // The block the kept text ends in takes back its own look, which the
        // removal gave to the last removed block.
        edit.movePosition(QTextCursor::End);
        edit.setBlockFormat(jointFormat);
        edit.setBlockCharFormat(jointChars);
        lengths.resize(renderFrom, 0);
        const auto visibleAt = [&](std::size_t index) -> const TranscriptEntry & {
            return *(index < reused ? m_entries[index] : tail[index - reused]);
        };
        // Text that starts after entries not in it yet starts as it would
        // after them.
        const bool leadIn = renderFrom > 0 && (fromTail || (renderFrom > m_gapBegin && renderFrom <= m_gapEnd));
        const std::vector<int> rendered = renderEntryRun(
            document, visibleCount - renderFrom,
            [&](std::size_t index) -> const TranscriptEntry & { return visibleAt(renderFrom + index); },
            leadIn ? &visibleAt(renderFrom - 1) : nullptr,
            [&](QTextDocument &into, const TranscriptEntry &entry) {
                m_rendering(renderer, into, entry, isOpen(entry.id));
            });
        lengths.insert(lengths.end(), rendered.begin(), rendered.end());
    }
    if (besideBar)
        text.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    std::map<std::string, TranscriptUpdatePlan::TextComparison> comparisons;
    if (mediaChanged) {
        const QString newText = document.toRawText();
        std::map<std::string, std::pair<int, int>> fresh;
        for (std::size_t index = kept, start = keptLength; index < visibleCount; start += lengths[index], ++index)
            fresh.emplace(tail[index - reused]->id, std::pair(int(start), lengths[index]));
        for (std::size_t index = 0, start = 0; index < m_entries.size(); start += m_lengths[index], ++index) {
            const auto now = fresh.find(m_entries[index]->id);
            if (now == fresh.end())
                continue;
            comparisons.emplace(m_entries[index]->id,
                                TranscriptUpdatePlan::compare(QStringView(oldText).mid(qsizetype(start), m_lengths[index]),
                                                              QStringView(newText).mid(now->second.first,
                                                                                       now->second.second)));
        }
    }
    // Made only when a position is carried over: it indexes every entry.
    std::optional<TranscriptUpdatePlan::Remap> remapping;
    const auto remap = [&](int index) {
        if (!remapping) {
            SharedTranscriptEntries visible(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(reused));
            visible.insert(visible.end(), tail.begin(), tail.end());
            remapping.emplace(m_entries, m_lengths, visible, lengths, std::move(comparisons));
        }
        return (*remapping)(index);
    };

    const int length = document.characterCount() - 1;
    std::optional<std::pair<int, int>> selection = std::pair(selectionAnchor, selectionPosition);
    if (restyle) {
        const auto from = remap(selectionAnchor);
        const auto to = remap(selectionPosition);
        selection = from && to ? std::optional(std::pair(*from, *to)) : std::nullopt;
    }
    if (selection && (selection->first > length || selection->second > length))
        selection.reset();
    QTextCursor chosen(&document);
    if (selection) {
        chosen.setPosition(selection->first);
        chosen.setPosition(selection->second, QTextCursor::KeepAnchor);
    } else {
        chosen.setPosition(std::min(length, selected.selectionStart()));
    }
    // Placing the selection is no scroll of the person's, nor a reason to
    // return to the tail; the plan below sets the position.
    const bool pinned = text.pinnedToTail;
    text.pinnedToTail = false;
    // Qt brings a set cursor into view, a walk of the layout that an update
    // leaving the selection where it was need not pay for.
    const QTextCursor current = text.textCursor();
    if (current.anchor() != chosen.anchor() || current.position() != chosen.position())
        text.setTextCursor(chosen);
    text.pinnedToTail = pinned;

    // Laid out once, before the scroll position is set.
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    const std::optional<int> mappedAnchor = anchor ? remap(anchor->character) : std::nullopt;
    if (mappedAnchor) {
        text.restoreReadingAnchor(*mappedAnchor, anchor->offset);
        text.pinnedToTail = text.isNearTail();
    } else if (plan.followTail) {
        text.pinnedToTail = true;
        text.scrollToTail();
    } else {
        text.verticalScrollBar()->setValue(point);
        text.pinnedToTail = text.isNearTail();
    }

    // A list drawn anew takes the grouping's list itself; moving thousands
    // of entries one by one costs as much as their layout.
    if (reused == 0) {
        m_entries = std::move(tail);
    } else {
        m_entries.resize(reused);
        m_entries.insert(m_entries.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    }
    m_lengths = std::move(lengths);
    // The records of the kept entries that are in the text, counted with
    // the entries still to be filled in as they stood.
    const std::size_t keptRecords = kept - unfilledBefore(kept);
    m_grouping.reset();
    if (opening) {
        // Built in place of emplace(), which Clang refuses for a nested type
        // with member initialisers.
        m_grouping = EarlierGrouping{};
        m_grouping->cut = opening->cut;
    }
    if (fromTail) {
        m_gapBegin = 0;
        m_gapEnd = renderFrom;
    } else if (kept <= m_gapBegin) {
        // Rendered from before the gap on, the text holds every entry.
        m_gapBegin = m_gapEnd = 0;
    } else {
        m_gapEnd = std::min(m_gapEnd, kept);
    }
    m_expansions = viewport.expandedActivity;
    m_searching = viewport.searching;
    m_mediaVersion = std::int64_t(m_images->version());
    m_scheme = int(scheme);
    // The kept entries' records stand as they are; only the rendered tail
    // gets new ones, so an update does not copy every entry. The records
    // pass over the entries not in the text.
    std::vector<TranscriptTextView::Record> records = text.takeRecords();
    // Grown as push_back grows it: reserving the exact size would move every
    // record to a new buffer at each appended entry.
    records.resize(std::min(keptRecords, records.size()));
    const int recordsEnd = std::accumulate(m_lengths.begin(), m_lengths.begin() + std::ptrdiff_t(renderFrom), 0);
    for (std::size_t index = renderFrom, start = recordsEnd; index < m_entries.size();
         start += m_lengths[index], ++index)
        records.push_back({m_entries[index], int(start), m_lengths[index]});
    text.setRecords(std::move(records));
    announceItemsChanged(*text.viewport(), m_announce);
    hold.reset();
    if (!paintHeld)
        text.refreshControls();
    text.publishTailState();
    // The first screen is drawn before the fill begins, where it can be.
    m_fillAfterPaint = fromTail && !text.viewport()->visibleRegion().isEmpty();
    if (!m_fillAfterPaint)
        scheduleFill();
}

bool TranscriptView::holdPaintOneTurn()
{
    QWidget &surface = *m_text->viewport();
    if (!surface.updatesEnabled())
        return false;
    surface.setUpdatesEnabled(false);
    // A timer started by one that fires waits for the loop's next turn;
    // the first one fires in the very turn that ends this update. Enabling
    // updates again repaints the whole viewport, in which the controls are
    // placed in that turn too.
    QTimer::singleShot(0, m_text, [text = QPointer<TranscriptTextView>(m_text)] {
        QTimer::singleShot(0, text, [text] {
            if (!text)
                return;
            text->viewport()->setUpdatesEnabled(true);
            text->refreshControls();
        });
    });
    return true;
}

} // namespace quorl
