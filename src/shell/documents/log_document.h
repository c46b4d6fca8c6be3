#pragma once

#include "core/time/clock.h"
#include "widgets/text/long_lines.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

class QLabel;

namespace quorl {

class FileEventSource;
class FileWatching;
class PlainTextView;
class TextFindBar;
struct LogTail;

// A service's or a setup command's log in a read-only window. A chatty
// server writes its log all the time, so the window never reads it whole
// on the main thread: the last part is read on a worker thread, a change on
// disk reads only what was added, and the text goes into the view a slice
// per turn of the event loop.
class LogDocument final : public QWidget {
    Q_OBJECT
public:
    LogDocument(std::filesystem::path file, FileWatching &watching, Clock &clock, QWidget *parent = nullptr);
    ~LogDocument() override;

    static constexpr QSize defaultSize{760, 640};
    // One turn of the event loop hands the view pieces of this length
    // until it has spent the turn's budget, so the window keeps answering
    // however slow the machine is.
    static constexpr qsizetype pieceLength = 2 * 1024;
    static constexpr int turnBudgetMilliseconds = 4;
    // A line longer than this is shown broken over several. The view lays
    // a line out whole each time a piece joins it, so one endless line, a
    // dump without line ends, would hold the window for minutes; and it
    // wraps at word boundaries, which stays fast only to this length.
    static constexpr qsizetype longestShownLine = longestWordWrappedLine;
    static_assert(pieceLength <= longestShownLine);

    const std::filesystem::path &file() const { return m_file; }
    PlainTextView *textView() const { return m_text; }
    // Says how much of the beginning is left out, or why the log cannot be
    // read; empty otherwise.
    QString noteLine() const;
    // Nothing is being read or waits to be shown.
    bool isSettled() const;

Q_SIGNALS:
    void settled();

private:
    void readOn();
    void take(const LogTail &tail);
    void showSlice();
    void dropBeginning();
    void failed(const QString &sentence);
    void observe();
    void settleIfDone();

    std::filesystem::path m_file;
    FileWatching &m_watching;
    Clock &m_clock;
    PlainTextView *m_text;
    TextFindBar *m_findBar;
    QLabel *m_note;
    std::int64_t m_end = 0;
    // The bytes of the log before the first one shown.
    std::int64_t m_leftOut = 0;
    bool m_reading = false;
    // A change came while a read ran: read on once it ends.
    bool m_readAgain = false;
    QString m_waiting;
    bool m_sliceDue = false;
    std::unique_ptr<FileEventSource> m_fileObservation;
    std::unique_ptr<FileEventSource> m_folderObservation;
    // Due while a burst's read waits.
    TimerHandle m_change;
};

} // namespace quorl
