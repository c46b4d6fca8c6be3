#include "conversations/views/transcript/transcript_view.h"

#include "app/browser_routes.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_grouping.h"
#include "conversations/transcript/transcript_image_cache.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_update_plan.h"
#include "conversations/transcript/transcript_visible_cache.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/time/clock.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/desktop_failure_alert.h"
#include "platform/theme/colour_scheme.h"
#include "platform/views/browser_menus.h"
#include "widgets/text/text_find_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <numeric>
#include <span>
#include <system_error>

namespace quorl {
namespace {

// A transcript rendered from its start with more entries than these two
// together opens at its last `openingEntries`; the earlier ones follow,
// `fillSlice` at a time, each slice well inside one frame.
constexpr std::size_t openingEntries = 24;
constexpr std::size_t fillSlice = 24;
// A slice ends early once rendering it took this long: putting it in and
// laying it out, in the next turn, take about as long again, and the frame
// is drawn after.
constexpr Duration fillRendering = std::chrono::milliseconds(3);
// How many of the entries before a long transcript's opening are grouped
// in a turn, and how many entries of a list that arrived whole are learnt.
constexpr std::size_t groupedPart = 500;
constexpr std::size_t learntPerTurn = 2000;
// How many entries a long transcript's opening shows at least, counting
// only those drawn on their own.
constexpr std::size_t openedAlone = openingEntries + fillSlice + 1;
// From how many entries arriving at once their copy, and where a long
// transcript opens among them, are worked out beside the main thread.
constexpr std::size_t asideFrom = 1000;

// While an update rewrites the text, the controls wait for its end.
struct ControlsHold {
    TranscriptTextView &text;
    explicit ControlsHold(TranscriptTextView &held) : text(held) { text.controlsHeld = true; }
    ~ControlsHold() { text.controlsHeld = false; }
    ControlsHold(const ControlsHold &) = delete;
    ControlsHold &operator=(const ControlsHold &) = delete;
};

// Takes out the text an entry rendered from `start` to `lead`, only for
// its last paragraph to go before the next entry's first (which takes its
// margins from it), and the line feed after that paragraph, so that the
// text reads as it would in one pass over every entry. The paragraph that
// now leads keeps its own look.
void cutLeadIn(QTextDocument &document, int start, int lead)
{
    if (lead <= start)
        return;
    const int end = document.characterAt(lead) == QChar::ParagraphSeparator ? lead + 1 : lead;
    const QTextBlock first = document.findBlock(end);
    const QTextBlockFormat format = first.blockFormat();
    const QTextCharFormat chars = first.charFormat();
    QTextCursor cut(&document);
    cut.setPosition(start);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.setBlockFormat(format);
    cut.setBlockCharFormat(chars);
}

// Renders `count` entries, `entryAt(0)` first, at the end of the document
// and gives the length of each one's text; fewer once `enough` holds after
// one. When the entry the first
// follows is not in the text, `before` is that entry: it is rendered first
// and taken out again. Text after other text begins with the line feed of
// its first paragraph; that of `before` stays, for the first entry.
std::vector<int> renderRun(QTextDocument &into, std::size_t count,
                           const std::function<const TranscriptEntry &(std::size_t)> &entryAt,
                           const TranscriptEntry *before,
                           const std::function<void(QTextDocument &, const TranscriptEntry &)> &render,
                           const std::function<bool()> &enough = {})
{
    const int start = into.characterCount() - 1;
    if (before && count > 0)
        render(into, *before);
    const int lead = into.characterCount() - 1;
    std::vector<int> lengths;
    lengths.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const int length = into.characterCount();
        render(into, entryAt(index));
        lengths.push_back(into.characterCount() - length);
        if (enough && enough())
            break;
    }
    if (lead > start) {
        const int length = into.characterCount();
        cutLeadIn(into, start == 0 ? 0 : start + 1, lead);
        lengths.front() -= length - into.characterCount() - (lead - start);
    }
    return lengths;
}

TranscriptRenderer rendererFor(const TranscriptViewOptions &input, TranscriptImageCache *images, ColourScheme scheme)
{
    TranscriptRenderer renderer(input.assistantName,
                                [images = QPointer<TranscriptImageCache>(images)](const std::string &source) {
                                    return images ? images->image(source) : TranscriptImage::loading();
                                },
                                input.documentMode, scheme);
    renderer.setPictureLookup([images = QPointer<TranscriptImageCache>(images)](
                                  const ConversationAttachment &attachment, const TranscriptPictureFit &fit) {
        return images ? images->pictures().picture(attachment, fit) : TranscriptPicture{};
    });
    return renderer;
}

} // namespace

// A slice as it goes in: its text, the look of its first and last
// paragraphs, which the insertion gives to others, and its length.
struct TranscriptView::RenderedSlice {
    QTextDocumentFragment text;
    QTextBlockFormat firstFormat;
    QTextCharFormat firstChars;
    QTextBlockFormat lastFormat;
    QTextCharFormat lastChars;
    int characters = 0;
    std::vector<int> lengths;
};

TranscriptView::TranscriptView(TranscriptViewport &viewport, TranscriptLinkActions links, Clock &clock,
                               bool documentMode, QWidget *parent)
    : QWidget(parent), m_viewport(&viewport), m_images(new TranscriptImageCache(this)), m_clock(clock)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_text = new TranscriptTextView(clock, this);
    m_findBar = new TextFindBar(*m_text, this);
    column->addWidget(m_findBar);
    column->addWidget(m_text, 1);

    m_text->documentMode = documentMode;
    m_input.documentMode = documentMode;
    m_text->setAccessibleName(documentMode ? QStringLiteral("Document content")
                                           : QStringLiteral("Conversation transcript"));
    if (!links.openMail)
        links.openMail = openOnDesktopOrAlert;
    m_text->links = std::move(links);
    m_rendering = [](const TranscriptRenderer &renderer, QTextDocument &into, const TranscriptEntry &entry,
                     bool expanded) {
        if (renderer.documentMode())
            renderer.renderDocument(into, entry.text);
        else
            renderer.render(into, entry, expanded);
    };
    m_findBar->showMatch = [text = QPointer<TranscriptTextView>(m_text)](const QTextCursor &match) {
        if (text)
            text->asPerson([&] { text->setTextCursor(match); });
    };
    connect(m_findBar, &TextFindBar::closed, this, [this] { m_text->endSearch(); });
    installCallbacks();
    if (!viewport.surface || !viewport.surface->isVisible())
        viewport.surface = this;
}

TranscriptView::~TranscriptView()
{
    if (m_viewport && m_viewport->surface == this) {
        m_viewport->surface = nullptr;
        m_viewport->searching = false;
    }
}

void TranscriptView::installCallbacks()
{
    QPointer<TranscriptView> self(this);
    m_images->changed = [self] {
        if (self)
            self->rerender();
    };
    m_text->toggleDisclosure = [self](const std::string &id) {
        if (!self || !self->m_viewport)
            return;
        const auto shown = std::find_if(self->m_entries.begin(), self->m_entries.end(),
                                        [&](const SharedTranscriptEntry &entry) { return entry->id == id; });
        if (shown == self->m_entries.end())
            return;
        self->m_viewport->expandedActivity[id] = !self->m_viewport->isExpanded(id);
        self->rerender();
    };
    m_text->revealActivityForSearch = [self] {
        if (!self || !self->m_viewport || self->m_viewport->searching)
            return;
        // The person's openings stay; what they closed opens for the search.
        std::erase_if(self->m_viewport->expandedActivity, [](const auto &state) { return !state.second; });
        self->m_viewport->searching = true;
        self->rerender();
    };
    m_text->painted = [self] {
        if (self && std::exchange(self->m_fillAfterPaint, false))
            self->scheduleFill();
    };
    m_text->endSearch = [self] {
        if (!self || !self->m_viewport || !self->m_viewport->searching)
            return;
        self->m_viewport->searching = false;
        self->rerender();
    };
}

void TranscriptView::openFindBar()
{
    m_text->revealActivityForSearch();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_findBar->open();
}

void TranscriptView::update(const TranscriptViewInput &input)
{
    update(input.entries, 0, input);
}

void TranscriptView::update(const SharedTranscriptEntries &entries, std::size_t unchanged,
                            const TranscriptViewOptions &options)
{
    groupEarlierEntries();
    m_arrivals.learn(m_given, SIZE_MAX);
    SharedTranscriptEntries &kept = m_given;
    const auto known = std::ptrdiff_t(std::min({unchanged, kept.size(), entries.size()}));
    const auto differs = std::mismatch(kept.begin() + known, kept.end(), entries.begin() + known, entries.end(),
                                       sameEntry);
    const auto same = std::size_t(differs.first - kept.begin());
    m_unchanged = std::min(m_unchanged, same);
    // The host's entries are shared as they are, never copied. A long list
    // that arrives whole, as a conversation opens, is shared beside the
    // main thread while the text is built from the host's list, which
    // stays as it is until this returns.
    kept.erase(differs.first, kept.end());
    takeOptions(options);
    if (std::size_t(entries.end() - differs.second) < asideFrom) {
        kept.insert(kept.end(), differs.second, entries.end());
        apply(kept);
    } else {
        SharedTranscriptEntries arriving;
        applyBeside(entries, [&arriving, from = differs.second, to = entries.end()] { arriving.assign(from, to); });
        kept.insert(kept.end(), std::make_move_iterator(arriving.begin()), std::make_move_iterator(arriving.end()));
    }
    announceArrivals(same);
}

void TranscriptView::takeOptions(const TranscriptViewOptions &options)
{
    const bool documentMode = m_input.documentMode;
    m_input = options;
    m_input.documentMode = documentMode;
}

void TranscriptView::announceArrivals(std::size_t same)
{
    if (m_input.documentMode)
        return;
    for (const std::size_t index : m_arrivals.arrived(m_given, same, m_input.working))
        if (!m_given[index]->text.empty())
            announceChange(*this, QString::fromStdString(m_given[index]->text), Announcement::change, m_announce);
}

void TranscriptView::update(const TranscriptEntries &entries, std::size_t unchanged,
                            const TranscriptViewOptions &options)
{
    groupEarlierEntries();
    m_arrivals.learn(m_given, SIZE_MAX);
    // How many leading entries are those the view last worked from.
    SharedTranscriptEntries &kept = m_given;
    const auto known = std::ptrdiff_t(std::min({unchanged, kept.size(), entries.size()}));
    const auto differs =
        std::mismatch(kept.begin() + known, kept.end(), entries.begin() + known, entries.end(),
                      [](const SharedTranscriptEntry &mine, const TranscriptEntry &given) { return *mine == given; });
    const auto same = std::size_t(differs.first - kept.begin());
    m_unchanged = std::min(m_unchanged, same);
    kept.erase(differs.first, kept.end());
    // A long list that arrives whole, as a conversation opens, is copied
    // beside the main thread while the text is built from the host's
    // entries, lent for the while: the host's list stays as it is until
    // this returns.
    const bool lending = std::size_t(entries.end() - differs.second) >= asideFrom;
    for (auto entry = differs.second; entry != entries.end(); ++entry)
        kept.push_back(lending ? SharedTranscriptEntry(SharedTranscriptEntry(), &*entry)
                               : std::make_shared<const TranscriptEntry>(*entry));
    takeOptions(options);
    if (!lending) {
        apply(kept);
    } else {
        SharedTranscriptEntries arriving;
        applyBeside(kept, [&arriving, from = differs.second, to = entries.end()] {
            arriving.reserve(std::size_t(to - from));
            for (auto entry = from; entry != to; ++entry)
                arriving.push_back(std::make_shared<const TranscriptEntry>(*entry));
        });
        // What the text holds of the lent entries takes their copies.
        const std::less<const TranscriptEntry *> before;
        const auto owned = [&](SharedTranscriptEntry &entry) {
            const TranscriptEntry *lent = entry.get();
            if (!before(lent, &*differs.second) && before(lent, entries.data() + entries.size()))
                entry = arriving[std::size_t(lent - &*differs.second)];
        };
        for (SharedTranscriptEntry &entry : m_entries)
            owned(entry);
        std::vector<TranscriptTextView::Record> records = m_text->takeRecords();
        for (TranscriptTextView::Record &record : records)
            owned(record.entry);
        m_text->setRecords(std::move(records));
        std::move(arriving.begin(), arriving.end(), kept.begin() + std::ptrdiff_t(same));
    }
    announceArrivals(same);
}

void TranscriptView::rerender()
{
    apply(m_given);
}

bool TranscriptView::isOpen(const std::string &id) const
{
    return m_viewport && m_viewport->isExpanded(id);
}

bool TranscriptView::wasOpen(const std::string &id) const
{
    const auto found = m_expansions.find(id);
    return found != m_expansions.end() ? found->second : m_searching;
}

void TranscriptView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The renderer fixes its colours, so a new appearance renders anew.
    if (event->type() == QEvent::PaletteChange && m_scheme >= 0 && m_scheme != int(schemeOf(palette())))
        rerender();
}

bool TranscriptView::opensAtEnd() const
{
    return !m_input.documentMode && m_entries.empty() && m_text->document()->isEmpty();
}

void TranscriptView::applyBeside(const SharedTranscriptEntries &entries, const std::function<void()> &aside)
{
    // Where a long transcript opens is found by reading every entry before
    // it, which at tens of thousands took a frame's worth: that is done
    // beside the main thread too, while the last entries render from the
    // nearest cut, which they render again from in the rare list where the
    // two differ. Nothing is painted in between.
    const std::optional<std::size_t> nearest =
        opensAtEnd() ? TranscriptVisibleCache::nearestCut(entries, openedAlone) : std::nullopt;
    std::optional<std::size_t> sound;
    const auto work = [&] {
        aside();
        if (nearest)
            sound = TranscriptVisibleCache::soundCut(entries, openedAlone);
    };
    std::future<void> working;
    try {
        working = std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        // No thread to be had: worked out here, first.
        work();
        apply(entries, OpeningCut{sound});
        return;
    }
    apply(entries, OpeningCut{nearest});
    working.get();
    if (sound == nearest)
        return;
    emptyText();
    apply(entries, OpeningCut{sound});
}

void TranscriptView::emptyText()
{
    QTextCursor all(m_text->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.setBlockFormat(QTextBlockFormat());
    all.setBlockCharFormat(QTextCharFormat());
    m_text->setRecords({});
    m_entries.clear();
    m_lengths.clear();
    m_gapBegin = m_gapEnd = 0;
    m_slice.reset();
    m_grouping.reset();
    m_visible.reset();
}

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

    std::optional<ControlsHold> hold(std::in_place, text);
    const TranscriptRenderer renderer = rendererFor(m_input, m_images, scheme);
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
        const std::vector<int> rendered = renderRun(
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
    const TranscriptRenderer renderer = rendererFor(m_input, m_images, ColourScheme(m_scheme));
    const Date started = m_clock.now();
    std::vector<int> lengths = renderRun(
        slice, std::min(m_gapEnd, from + fillSlice) - from,
        [&](std::size_t index) -> const TranscriptEntry & { return *m_entries[from + index]; },
        from > 0 ? m_entries[from - 1].get() : nullptr,
        [&](QTextDocument &into, const TranscriptEntry &entry) {
            m_rendering(renderer, into, entry, wasOpen(entry.id));
        },
        [&] { return m_clock.now() - started >= fillRendering; });
    const QTextBlock first = slice.begin();
    const QTextBlock last = slice.lastBlock();
    m_slice = std::make_unique<RenderedSlice>(RenderedSlice{QTextDocumentFragment(&slice), first.blockFormat(),
                                                            first.charFormat(), last.blockFormat(), last.charFormat(),
                                                            slice.characterCount() - 1, std::move(lengths)});
    scheduleFill();
}

void TranscriptView::putSliceIn()
{
    const std::unique_ptr<RenderedSlice> slice = std::move(m_slice);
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
        const ControlsHold hold(text);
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

TranscriptLinkActions transcriptLinkActions(AppShared &shared, std::vector<std::filesystem::path> archiveRoots)
{
    TranscriptLinkActions links;
    AppShared *owner = &shared;
    links.openWeb = [owner](const QUrl &link) {
        if (owner->browserRoutes)
            owner->browserRoutes->open(link);
    };
    links.openWithMenu = [owner](const QUrl &link, QWidget *parent) {
        return openWithMenu(link, owner->browserCatalog(), owner->browserOpener(), parent);
    };
    links.openMail = openOnDesktopOrAlert;
    links.reveal = std::make_shared<DesktopFileReveal>(alertDesktopFailure);
    links.archiveRoots = std::move(archiveRoots);
    return links;
}

} // namespace quorl
