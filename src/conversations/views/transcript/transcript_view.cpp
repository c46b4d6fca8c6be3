#include "conversations/views/transcript/transcript_view.h"

#include "conversations/transcript/transcript_image_cache.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_visible_cache.h"
#include "conversations/views/transcript/transcript_rendered_slice.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/theme/colour_scheme.h"
#include "platform/views/desktop_failure_alert.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/text_find_bar.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <future>
#include <system_error>

namespace quorl {
namespace {

// From how many entries arriving at once their copy, and where a long
// transcript opens among them, are worked out beside the main thread.
constexpr std::size_t asideFrom = 1000;

} // namespace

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
    setAssistiveName(*m_text, documentMode ? QStringLiteral("Document content")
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

TranscriptRenderer TranscriptView::makeRenderer(ColourScheme scheme) const
{
    TranscriptRenderer renderer(m_input.assistantName,
                                [images = QPointer<TranscriptImageCache>(m_images)](const std::string &source) {
                                    return images ? images->image(source) : TranscriptImage::loading();
                                },
                                m_input.documentMode, scheme);
    renderer.setPictureLookup([images = QPointer<TranscriptImageCache>(m_images)](
                                  const ConversationAttachment &attachment, const TranscriptPictureFit &fit) {
        return images ? images->pictures().picture(attachment, fit) : TranscriptPicture{};
    });
    return renderer;
}

} // namespace quorl
