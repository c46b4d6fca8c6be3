#pragma once

#include "conversations/conversation_history_action.h"
#include "conversations/transcript/transcript_entry.h"

#include <QPointer>
#include <QTextEdit>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QTextDocumentFragment;

namespace quorl {

class Clock;
class FileReveal;
class SerialExecutor;
class TranscriptActionButton;
class TranscriptViewport;

// What the host gives the transcript for links it does not handle itself.
struct TranscriptLinkActions {
    // http and https links, opened in the browser chosen for their origin.
    std::function<void(const QUrl &link)> openWeb;
    // mailto links, left to the desktop.
    std::function<void(const QUrl &link)> openMail;
    // The browsers and profiles a web link can open in, for "Open With".
    std::function<QMenu *(const QUrl &link, QWidget *parent)> openWithMenu;
    std::shared_ptr<FileReveal> reveal;
    // The folders an archive notice may point into.
    std::vector<std::filesystem::path> archiveRoots;
};

// The read-only, selectable text of one transcript pane, or of a markdown
// document, with the floating controls of its messages and code blocks. It
// follows the end of its text while the person reads there, holds updates
// while a mouse button is down over it, and keeps its column at most 920
// wide. Main thread only.
class TranscriptTextView final : public QTextEdit {
    Q_OBJECT

public:
    struct Record {
        SharedTranscriptEntry entry;
        int location = 0;
        int length = 0;
    };
    struct ReadingAnchor {
        int character = 0;
        double offset = 0;
    };
    using HistoryAction = std::function<void(const TranscriptEntry &, ConversationHistoryAction)>;

    TranscriptTextView(Clock &clock, QWidget *parent = nullptr);
    ~TranscriptTextView() override;

    bool documentMode = false;
    bool historyActionsEnabled = false;
    HistoryAction historyAction;
    std::function<void(const std::string &command)> runCode;
    std::function<void(const std::string &id)> toggleDisclosure = [](const std::string &) {};
    std::function<void()> revealActivityForSearch = [] {};
    std::function<void()> endSearch = [] {};
    // Run after each paint of the text, once the frame is drawn.
    std::function<void()> painted = [] {};
    TranscriptLinkActions links;
    // How the formatted copy turns text into HTML; tests make it fail.
    std::function<QString(const QTextDocumentFragment &)> formattedConversion;

    bool pinnedToTail = true;
    bool liveScrolling = false;
    bool pressing() const { return m_pressing; }
    // Run once the mouse button is released; a later one replaces it.
    std::function<void()> heldUpdate;

    void configure(TranscriptViewport *viewport);
    void setRecords(std::vector<Record> records);
    const std::vector<Record> &records() const { return m_records; }
    // Hands the records over, leaving none, so that an update can keep
    // those of the unchanged entries without copying them.
    std::vector<Record> takeRecords() { return std::exchange(m_records, {}); }

    void scrollToTail();
    bool isNearTail() const;
    std::optional<ReadingAnchor> readingAnchor() const;
    void restoreReadingAnchor(int character, double offset);
    // The box of the entry (outer) or innermost block at a character, in the
    // document's coordinates.
    std::optional<QRectF> blockRect(int index, bool outer) const;
    // The outer box of an entry, looked for within the entry's text.
    std::optional<QRectF> entryBox(const Record &record) const;
    // The records whose boxes may meet the band from `top` to `bottom`.
    std::pair<std::size_t, std::size_t> recordsAround(double top, double bottom) const;
    // The visible part of the document, in its coordinates.
    QRectF visibleRect() const;
    void publishTailState();

    // Runs `scroll` as a scroll the person makes.
    void asPerson(const std::function<void()> &scroll);

    // Controls.
    void refreshControls();
    // Set while an update rewrites the text: the records lag behind it until
    // the update sets them, and the update places the controls once at its end.
    bool controlsHeld = false;
    // Holds the controls while it lives.
    class ControlsHold {
    public:
        explicit ControlsHold(TranscriptTextView &held) : m_text(held) { m_text.controlsHeld = true; }
        ~ControlsHold() { m_text.controlsHeld = false; }
        ControlsHold(const ControlsHold &) = delete;
        ControlsHold &operator=(const ControlsHold &) = delete;

    private:
        TranscriptTextView &m_text;
    };
    void updateButtonVisibility();
    const std::map<std::string, TranscriptActionButton *> &buttons() const { return m_buttons; }
    const std::optional<std::string> &hoveredEntry() const { return m_hoveredEntry; }
    void setHoveredEntry(std::optional<std::string> id);
    void showCopied(const std::string &key);
    QMenu *historyMenu(const SharedTranscriptEntry &entry, QWidget *parent);

    // The context menu for a point of the viewport, owned by the caller.
    QMenu *contextMenuAt(const QPoint &point);
    // What a click on the link at a character does; false leaves it to the
    // default handling, which for this view is nothing.
    bool clickLink(int index);
    // The character under a point of the viewport, or -1.
    int characterAt(const QPoint &point) const;

Q_SIGNALS:
    void tailStatePublished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    using Handler = std::function<void(const TranscriptEntry &entry)>;
    void scrolled();
    void setReadingColumn(double width);
    int scrollY() const;
    double textBottom() const;
    bool selectionEmpty() const;
    void updateHover(const QPoint &point);
    // The entry whose text holds the character; none outside every entry.
    SharedTranscriptEntry entryAt(int index) const;
    void placeMessageControls(const Record &record, const QRectF &box, std::vector<std::string> &live);
    void placeCodeControls(const Record &record, std::vector<std::string> &live);
    // The entry's control of `key`, which `handler` serves, given the entry
    // itself: what a control acts on is shared, never copied.
    TranscriptActionButton *control(const std::string &key, const SharedTranscriptEntry &entry, const QString &title,
                                    const QString &symbol, const QString &label, const QRectF &frame,
                                    bool alwaysVisible, Handler handler, std::vector<std::string> &live);
    void copyMarkdown(const TranscriptEntry &entry);
    bool copyFormatted(const TranscriptEntry &entry);
    void chooseHistoryAction(const TranscriptEntry &entry, ConversationHistoryAction action);
    void revealArchive(const std::string &path);
    void previewImage(int index);
    void addLinkItems(QMenu &menu, const QUrl &link);

    Clock &m_clock;
    QPointer<TranscriptViewport> m_viewport;
    std::optional<int> m_scrollOrigin;
    bool m_scrollingToTail = false;
    int m_personScrolling = 0;
    std::vector<Record> m_records;
    std::map<std::string, TranscriptActionButton *> m_buttons;
    std::optional<std::string> m_hoveredEntry;
    SharedTranscriptEntry m_contextEntry;
    std::optional<std::string> m_contextCode;
    bool m_pressing = false;
    QPoint m_pressPoint;
    std::shared_ptr<SerialExecutor> m_disk;
};

} // namespace quorl
