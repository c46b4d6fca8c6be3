#pragma once

#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_visible_cache.h"
#include "conversations/views/transcript/transcript_arrivals.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "platform/theme/colour_scheme.h"
#include "widgets/style/assistive_roles.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace quorl {

class Clock;
class TextFindBar;
class TranscriptImageCache;
class TranscriptRenderer;
struct TranscriptRenderedSlice;
class TranscriptViewport;

// The inputs of one update of a transcript pane besides its entries.
struct TranscriptViewOptions {
    // Each entry's text is one markdown document: no per-message controls,
    // and the view never follows the tail.
    bool documentMode = false;
    QString assistantName;
    bool working = false;
    std::vector<std::filesystem::path> imageRoots;
    std::int64_t mediaRevision = 0;
    bool historyActionsEnabled = false;
    TranscriptTextView::HistoryAction historyAction;
    std::function<void(const std::string &command)> runCode;
};

// The inputs of one update of a transcript pane.
struct TranscriptViewInput : TranscriptViewOptions {
    TranscriptEntries entries;
};

// One pane's transcript, or markdown document: the find bar over the text
// view, and the update that renders again only from the first entry that
// changed, carrying the selection and the reading place across. Every pane
// that shows a transcript builds one over the pane's viewport. Main thread.
// The host's updates are in transcript_view.cpp, their render in
// transcript_view_render.cpp, and the fill of a long transcript's earlier
// entries in transcript_view_fill.cpp.
class TranscriptView final : public QWidget {
    Q_OBJECT

public:
    // How one entry is put into the document; tests count the calls.
    using Rendering = std::function<void(const TranscriptRenderer &renderer, QTextDocument &into,
                                         const TranscriptEntry &entry, bool expanded)>;

    TranscriptView(TranscriptViewport &viewport, TranscriptLinkActions links, Clock &clock,
                   bool documentMode = false, QWidget *parent = nullptr);
    ~TranscriptView() override;

    void update(const TranscriptViewInput &input);
    // The view keeps a copy of the entries, made again only from the first
    // one that changed, so a host passes the list it holds as it is: a long
    // conversation is not copied whole at every streamed word. The first
    // `unchanged` entries are those the host passed last, as far as it
    // knows; only the entries after them are compared with the copy.
    void update(const TranscriptEntries &entries, std::size_t unchanged, const TranscriptViewOptions &options);
    // As above, from a host that keeps its entries shared, as a
    // conversation publishes them: the view shares them as they are.
    void update(const SharedTranscriptEntries &entries, std::size_t unchanged, const TranscriptViewOptions &options);

    TranscriptTextView &textView() const { return *m_text; }
    TextFindBar &findBar() const { return *m_findBar; }
    TranscriptImageCache &images() const { return *m_images; }
    TranscriptViewport *viewport() const { return m_viewport; }
    // Shows hidden activity, focuses the text and opens the find bar.
    void openFindBar();

    void setRendering(Rendering rendering) { m_rendering = std::move(rendering); }
    // Where the entries that arrive are told; none is assistive technology.
    void setAnnouncements(AnnouncementSink sink) { m_announce = std::move(sink); }

    QSize sizeHint() const override { return {400, 300}; }

protected:
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // A transcript rendered from its start with more entries than these two
    // together opens at its last `openingEntries`; the earlier ones follow,
    // `fillSlice` at a time, each slice well inside one frame.
    static constexpr std::size_t openingEntries = 24;
    static constexpr std::size_t fillSlice = 24;
    // How many entries a long transcript's opening shows at least, counting
    // only those drawn on their own.
    static constexpr std::size_t openedAlone = openingEntries + fillSlice + 1;

    // Where a long transcript opened on an empty text begins, found before
    // the render: at `at`, or, without it, nowhere (every entry is grouped).
    struct OpeningCut {
        std::optional<std::size_t> at;
    };

    void takeOptions(const TranscriptViewOptions &options);
    // The renderer of the options taken, in `scheme`.
    TranscriptRenderer makeRenderer(ColourScheme scheme) const;
    // Tells of the entries that arrived in an update whose first `same`
    // entries are those the host gave last.
    void announceArrivals(std::size_t same);
    // Renders `entries`, the host's entries as the view keeps them, from
    // the text's end when it opens there at `cut`, or at the cut it finds
    // when none is given.
    void apply(const SharedTranscriptEntries &entries, std::optional<OpeningCut> cut = std::nullopt);
    // Renders `entries` while `aside` runs on a thread of its own, and with
    // it the search for where a long transcript opens; `entries` stay as
    // they are until this returns.
    void applyBeside(const SharedTranscriptEntries &entries, const std::function<void()> &aside);
    // Whether an update opens a long transcript at its end.
    bool opensAtEnd() const;
    // Leaves the text as before the first update.
    void emptyText();
    void rerender();
    void installCallbacks();
    bool isOpen(const std::string &id) const;
    // Whether the last render drew the entry open.
    bool wasOpen(const std::string &id) const;
    // Renders the next slice of the entries not yet in the text in one
    // turn, and in the next puts it in after the text before them, holding
    // the reading position; then asks for the one after.
    void fillGap();
    // Puts the rendered slice in.
    void putSliceIn();
    // Puts the visible entries of about `count` more of the entries before
    // those a long transcript opened with in front of them, as the opening
    // saw the list and its open states; of all of them by default.
    void groupEarlierEntries(std::size_t count = SIZE_MAX);
    void scheduleFill();
    // Leaves the text unpainted, and its controls unplaced, until the event
    // loop's next turn; false when the paint is held already.
    bool holdPaintOneTurn();
    // How many of the entries before `index` are not in the text.
    std::size_t unfilledBefore(std::size_t index) const;

    QPointer<TranscriptViewport> m_viewport;
    TextFindBar *m_findBar;
    TranscriptTextView *m_text;
    TranscriptImageCache *m_images;
    Clock &m_clock;
    Rendering m_rendering;
    TranscriptViewOptions m_input;
    // The entries the host gave last.
    SharedTranscriptEntries m_given;

    // What the last render drew.
    TranscriptVisibleCache m_visible;
    // Of the entries the last render worked from, how many lead the input
    // unchanged.
    std::size_t m_unchanged = SIZE_MAX;
    SharedTranscriptEntries m_entries;
    std::vector<int> m_lengths;
    // The entries of m_entries from m_gapBegin to m_gapEnd are not in the
    // text yet: a long transcript opens at its last entries, and the earlier
    // ones are put in from the first on, a slice at a time between frames,
    // each slice after the one before it and in front of those last entries.
    // Text goes in there in front of only the last entries' paragraphs,
    // which are all Qt's layout moves down. Their lengths are 0, and the
    // text view's records pass over them.
    std::size_t m_gapBegin = 0;
    std::size_t m_gapEnd = 0;
    // The slice of those entries from m_gapBegin on, rendered in a turn
    // before the one that puts it in, so that a turn in which Qt's text
    // outgrows its buffer, and copies it whole, has no rendering to do
    // too. An update that changes the text leaves it behind.
    std::unique_ptr<TranscriptRenderedSlice> m_slice;
    // A long transcript opens having grouped only its last entries; the
    // earlier ones, which group alone, are grouped a part at a time in the
    // turns of the fill, from the first on, or all before anything else
    // reads the visible entries.
    struct EarlierGrouping {
        // Where the opening's entries begin among the host's.
        std::size_t cut = 0;
        // The first entry not grouped yet.
        std::size_t next = 0;
        // How many visible entries the parts grouped so far show; they lead
        // m_entries.
        std::size_t grouped = 0;
        // Before which entries no link spans, once a part is grouped.
        std::vector<bool> unlinked;
    };
    std::optional<EarlierGrouping> m_grouping;
    QBasicTimer m_fill;
    bool m_fillAfterPaint = false;
    std::map<std::string, bool> m_expansions;
    bool m_searching = false;
    std::int64_t m_mediaVersion = -1;
    int m_scheme = -1;
    TranscriptArrivals m_arrivals;
    AnnouncementSink m_announce;
};

} // namespace quorl
