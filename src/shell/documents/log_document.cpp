#include "shell/documents/log_document.h"

#include "app/detached_task.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "platform/watching/file_watching.h"
#include "shell/documents/log_tail.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/text_find_bar.h"
#include "widgets/text/themed_label.h"
#include "window_kit/text/plain_text_view.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr Duration logReactionDelay = std::chrono::milliseconds(150);

// The read runs on a worker thread and hands its outcome back on the main
// thread; the window may have closed by then.
QCoro::Task<void> readInBackground(QPointer<LogDocument> window, fs::path file, std::int64_t from,
                                   std::function<void(const LogTail &)> take,
                                   std::function<void(const QString &)> fail)
{
    auto tail = std::make_shared<LogTail>();
    auto reading = runInBackground([tail, file, from] { *tail = LogTail::read(file, from); });
    try {
        co_await std::move(reading);
    } catch (...) {
        const QString sentence = QString::fromStdString(errorDescription(std::current_exception()));
        if (window)
            fail(sentence);
        co_return;
    }
    if (window)
        take(*tail);
}

} // namespace

LogDocument::LogDocument(fs::path file, FileWatching &watching, Clock &clock, QWidget *parent)
    : QWidget(parent), m_file(std::move(file)), m_watching(watching), m_clock(clock)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(12.5, QFont::Medium), this);
    m_note->setObjectName(QStringLiteral("noteLine"));
    m_note->setContentsMargins(24, 8, 24, 8);
    m_note->setWordWrap(true);
    m_note->hide();
    column->addWidget(m_note);
    m_text = new PlainTextView(PlainTextView::documentFont(), LifecycleStyle::foreground, LifecycleStyle::background, this);
    m_text->document()->setDocumentMargin(22);
    m_text->setReadOnly(true);
    setAssistiveName(*m_text, QString::fromStdString(m_file.filename().string()));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // One block per line keeps a long log's layout cheap.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->document()->setUndoRedoEnabled(false);
    m_findBar = new TextFindBar(*m_text, this);
    m_findBar->addShortcuts(*this);
    column->addWidget(m_findBar);
    column->addWidget(m_text, 1);
    setWindowTitle(QString::fromStdString(m_file.filename().string()));
    resize(defaultSize);
    observe();
    readOn();
}

LogDocument::~LogDocument() = default;

QString LogDocument::noteLine() const
{
    return m_note->text();
}

bool LogDocument::isSettled() const
{
    return !m_reading && !m_readAgain && m_waiting.isEmpty();
}

void LogDocument::readOn()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    QPointer<LogDocument> self(this);
    startDetached(readInBackground(
        self, m_file, m_end, [self](const LogTail &tail) { self->take(tail); },
        [self](const QString &sentence) { self->failed(sentence); }));
}

void LogDocument::take(const LogTail &tail)
{
    m_reading = false;
    if (tail.replaces) {
        m_text->clear();
        m_waiting.clear();
        m_leftOut = tail.leftOut;
        const QString line = LogTail::leftOutLine(m_leftOut);
        m_note->setText(line);
        m_note->setVisible(!line.isEmpty());
    }
    m_end = tail.end;
    m_waiting += tail.text;
    if (std::exchange(m_readAgain, false))
        readOn();
    showSlice();
}

void LogDocument::showSlice()
{
    if (m_waiting.isEmpty()) {
        settleIfDone();
        return;
    }
    QScrollBar *bar = m_text->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    QElapsedTimer spent;
    spent.start();
    while (!m_waiting.isEmpty() && spent.elapsed() < turnBudgetMilliseconds) {
        qsizetype length = std::min(m_waiting.size(), pieceLength);
        // The piece ends where the last line shown reaches its longest and
        // goes on past it.
        const qsizetype room = longestShownLine - (end.block().length() - 1);
        const bool breaksLine = room <= length && room < m_waiting.size() && m_waiting.at(room) != u'\n'
                                && QStringView(m_waiting).left(room).indexOf(u'\n') < 0;
        if (breaksLine)
            length = room;
        // A piece never ends between the two halves of a surrogate pair.
        if (length > 0 && length < m_waiting.size() && m_waiting.at(length - 1).isHighSurrogate())
            --length;
        end.insertText(m_waiting.left(length));
        if (breaksLine)
            end.insertText(QStringLiteral("\n"));
        m_waiting.remove(0, length);
    }
    dropBeginning();
    if (following)
        bar->setValue(bar->maximum());
    if (m_waiting.isEmpty()) {
        settleIfDone();
        return;
    }
    if (!m_sliceDue) {
        m_sliceDue = true;
        QTimer::singleShot(0, this, [this] {
            m_sliceDue = false;
            showSlice();
        });
    }
}

void LogDocument::dropBeginning()
{
    // A log that grows while shown keeps in view only its end, as it showed
    // when it opened: a server writing all day would fill the memory. The
    // beginning goes a quarter of the limit at a time, so that its lines
    // are not counted again at every piece.
    QTextDocument *document = m_text->document();
    const qsizetype limit = qsizetype(LogTail::shownLimit);
    if (document->characterCount() <= limit + limit / 4)
        return;
    const QTextBlock first = document->findBlock(int(document->characterCount() - limit));
    const int cut = first.next().isValid() ? first.next().position() : first.position();
    QTextCursor dropped(document);
    dropped.setPosition(cut, QTextCursor::KeepAnchor);
    m_leftOut += dropped.selectedText().replace(QChar::ParagraphSeparator, u'\n').toUtf8().size();
    dropped.removeSelectedText();
    m_note->setText(LogTail::leftOutLine(m_leftOut));
    m_note->show();
}

void LogDocument::failed(const QString &sentence)
{
    m_reading = false;
    m_readAgain = false;
    m_note->setText(sentence);
    m_note->show();
    settleIfDone();
}

void LogDocument::settleIfDone()
{
    if (isSettled())
        Q_EMIT settled();
}

void LogDocument::observe()
{
    QPointer<LogDocument> self(this);
    auto changed = [self](const FileEvents &) {
        // A burst of writes gives one read, at most one pause after its
        // first: a server that never pauses as long still shows its lines.
        if (!self || self->m_change.isActive())
            return;
        self->m_change = self->m_clock.schedule(logReactionDelay, [self] {
            if (!self)
                return;
            TimerHandle fired = std::move(self->m_change);
            // A log replaced by a new file needs watches on the new one.
            self->observe();
            self->readOn();
        });
    };
    m_fileObservation = m_watching.watch(m_file, FileWatching::Target::file, changed);
    m_folderObservation = m_watching.watch(m_file.parent_path(), FileWatching::Target::folder, changed);
}

} // namespace quorl
