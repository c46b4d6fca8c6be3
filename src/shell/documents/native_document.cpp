#include "shell/documents/native_document.h"

#include "app/detached_task.h"
#include "core/files/file_access.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "platform/watching/file_watching.h"
#include "shell/documents/document_file.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/text_find_bar.h"
#include "widgets/text/themed_label.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr Duration documentReactionDelay = std::chrono::milliseconds(150);

QString nameOf(const fs::path &file)
{
    return QString::fromStdString(file.filename().string());
}

// The file as a whole, when it is a regular file within the limit of what
// a window shows: a file that grew past it, or a pipe put in its place, is
// not read on the main thread.
QByteArray readBytes(const fs::path &file)
{
    DocumentFile read = DocumentFile::read(file, std::nullopt);
    if (read.leftOut > 0)
        throw QuorlError("“" + file.filename().string() + "” is now larger than a window shows, so it was not read again.");
    return std::move(read.bytes);
}

// Written beside the file and renamed over it, so a failed write never
// leaves half a file. The path goes to the system as its bytes: a name
// that is not UTF-8, made into text on the way, named another file, which
// the save then made beside the one the window showed.
void writeBytes(const fs::path &destination, const QByteArray &bytes)
{
    try {
        writeFileAtomically(destination, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::system_error &error) {
        throw QuorlError("“" + destination.filename().string() + "” could not be saved: " + error.code().message()
                         + ".");
    }
}

// A plain save writes over the file only while it holds the bytes the
// window last read or wrote. A file that cannot be read again (grown past
// what a window shows, gone, unreadable, no longer a regular file) may hold
// anything, so it counts as changed.
void saveOver(const fs::path &file, const QByteArray &known, const QByteArray &bytes)
{
    QByteArray current;
    try {
        current = readBytes(file);
    } catch (const QuorlError &error) {
        throw QuorlError(error.message() + " Saving could write over what it holds now; choose Save As… to keep "
                                           "your edits in a different file.");
    }
    if (current != known)
        throw QuorlError("The file changed on disk. Revert to the saved version, or save your edits to a different file.");
    writeBytes(file, bytes);
}

// Runs `work` off the window's thread and throws on this one what it threw,
// as a sentence.
QCoro::Task<void> offTheWindow(std::function<void()> work)
{
    auto failure = std::make_shared<std::optional<std::string>>();
    auto running = runInBackground([work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(running);
    if (*failure)
        throw QuorlError(**failure);
}

} // namespace

std::optional<QString> NativeDocument::decode(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

NativeDocument::NativeDocument(fs::path file, const QByteArray &contents, Services services, std::int64_t leftOut,
                               QWidget *parent)
    : QWidget(parent), m_file(std::move(file)), m_services(std::move(services)), m_leftOut(leftOut)
{
    const auto text = decode(contents);
    if (!text)
        throw QuorlError("“" + m_file.filename().string() + "” could not be opened: it is not UTF-8 text.");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A warning the person must not miss before saving.
    m_state = new ThemedLabel(QString(), LifecycleStyle::amberStage, QuorlTheme::font(12.5, QFont::Medium), this);
    m_state->setObjectName(QStringLiteral("stateLine"));
    m_state->setContentsMargins(24, 8, 24, 8);
    m_state->setWordWrap(true);
    m_state->hide();
    column->addWidget(m_state);
    m_text = new PlainTextView(PlainTextView::documentFont(), LifecycleStyle::foreground, LifecycleStyle::background, this);
    setAssistiveName(*m_text, QString::fromStdString(m_file.filename().string()));
    m_text->document()->setDocumentMargin(22);
    m_findBar = new TextFindBar(*m_text, this);
    m_findBar->addShortcuts(*this);
    column->addWidget(m_findBar);
    column->addWidget(m_text, 1);
    load(contents, *text);
    connect(m_text->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    // Save and Save As… are the menu bar's, which every window carries.
    resize(defaultSize);
    refreshTitle();
    if (isShortened()) {
        m_text->setReadOnly(true);
        setStateLine(DocumentFile::leftOutLine(m_leftOut));
        return;
    }
    observeFile();
}

NativeDocument::~NativeDocument()
{
    stopWatching();
}

QString NativeDocument::displayName() const
{
    return nameOf(m_file);
}

bool NativeDocument::isEdited() const
{
    return m_text->document()->isModified();
}

QString NativeDocument::stateLine() const
{
    return m_state->text();
}

void NativeDocument::refreshTitle()
{
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowModified(isEdited());
}

void NativeDocument::load(const QByteArray &bytes, const QString &text)
{
    m_diskData = bytes;
    m_crlf = text.contains(QStringLiteral("\r\n"));
    m_text->replaceTextWrappingToSuit(text, true);
    m_text->document()->setModified(false);
    setStateLine(QString());
}

void NativeDocument::setStateLine(const QString &text)
{
    m_state->setText(text);
    m_state->setVisible(!text.isEmpty());
}

QByteArray NativeDocument::bytesToWrite() const
{
    if (isShortened())
        throw QuorlError("Only the beginning of “" + m_file.filename().string() + "” is open, so it cannot be saved.");
    QString text = m_text->text();
    if (m_crlf)
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text.toUtf8();
}

void NativeDocument::wrote(const QByteArray &bytes)
{
    m_diskData = bytes;
    // Typing while the file was written is not in it.
    if (bytes == bytesToWrite())
        m_text->document()->setModified(false);
}

QCoro::Task<void> NativeDocument::save()
{
    return saving(this);
}

QCoro::Task<void> NativeDocument::saving(QPointer<NativeDocument> self)
{
    // One save of the window at a time: two at once both compared the disk
    // with the bytes the window had read and could land in either order. A
    // later one waits for the one before, then compares the disk with what
    // that one wrote and writes the text as it is by then.
    auto taking = self->m_saves.take();
    const TurnLine::Turn turn = co_await std::move(taking);
    if (!self)
        co_return;
    const QByteArray bytes = self->bytesToWrite();
    auto writing =
        offTheWindow([file = self->m_file, known = self->m_diskData, bytes] { saveOver(file, known, bytes); });
    co_await std::move(writing);
    if (!self)
        co_return;
    self->wrote(bytes);
    self->observeFile();
}

QCoro::Task<void> NativeDocument::saveAs(fs::path destination)
{
    return savingAs(this, std::move(destination));
}

QCoro::Task<void> NativeDocument::savingAs(QPointer<NativeDocument> self, fs::path destination)
{
    auto taking = self->m_saves.take();
    const TurnLine::Turn turn = co_await std::move(taking);
    if (!self)
        co_return;
    const QByteArray bytes = self->bytesToWrite();
    auto writing = offTheWindow([destination, bytes] { writeBytes(destination, bytes); });
    co_await std::move(writing);
    if (!self)
        co_return;
    self->m_file = destination;
    self->wrote(bytes);
    self->refreshTitle();
    self->observeFile();
    Q_EMIT self->fileChanged(self->m_file);
}

QCoro::Task<void> NativeDocument::showingFailure(QPointer<NativeDocument> self, QCoro::Task<void> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        if (self)
            self->showFailure(std::current_exception());
    }
}

void NativeDocument::askAndSaveAs()
{
    if (!m_services.askForSaveLocation)
        return;
    const auto destination = m_services.askForSaveLocation(this, m_file);
    if (!destination)
        return;
    startDetached(showingFailure(this, saveAs(*destination)));
}

void NativeDocument::saveShowingFailure()
{
    startDetached(showingFailure(this, save()));
}

void NativeDocument::revertAsking()
{
    if (isEdited() && m_services.askBeforeReverting && !m_services.askBeforeReverting(this, displayName()))
        return;
    startDetached(showingFailure(this, revert()));
}

QCoro::Task<void> NativeDocument::revert()
{
    return reverting(this);
}

QCoro::Task<void> NativeDocument::reverting(QPointer<NativeDocument> self)
{
    if (self->isShortened())
        co_return;
    auto bytes = std::make_shared<QByteArray>();
    auto reading = offTheWindow([file = self->m_file, bytes] { *bytes = readBytes(file); });
    co_await std::move(reading);
    const auto text = decode(*bytes);
    if (!self)
        co_return;
    if (!text)
        throw QuorlError("“" + self->m_file.filename().string() + "” is not UTF-8 text.");
    self->load(*bytes, *text);
}

void NativeDocument::observeFile()
{
    QPointer<NativeDocument> self(this);
    auto changed = [self](const FileEvents &) {
        if (!self)
            return;
        // A burst of events, such as the several of one save, gives one
        // reaction after the last.
        self->m_reload = self->m_services.clock.schedule(documentReactionDelay, [self] {
            if (self)
                self->checkDisk();
        });
    };
    m_fileObservation = m_services.watching.watch(m_file, FileWatching::Target::file, changed);
    // The folder's watch sees the file come back after a delete or a
    // replace by rename, when the file's own watch has gone with it.
    m_directoryObservation = m_services.watching.watch(m_file.parent_path(), FileWatching::Target::folder, changed);
}

void NativeDocument::checkDisk()
{
    // One read at a time; a change during it is looked at once it ends.
    if (std::exchange(m_readingDisk, true)) {
        m_checkAgain = true;
        return;
    }
    startDetached(compareWithDisk(this));
}

QCoro::Task<void> NativeDocument::compareWithDisk(QPointer<NativeDocument> self)
{
    auto bytes = std::make_shared<QByteArray>();
    std::exception_ptr failure;
    try {
        auto reading = offTheWindow([file = self->m_file, bytes] { *bytes = readBytes(file); });
        co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->m_readingDisk = false;
    self->reactToDisk(*bytes, failure);
    if (std::exchange(self->m_checkAgain, false))
        self->checkDisk();
}

void NativeDocument::reactToDisk(const QByteArray &bytes, const std::exception_ptr &failure)
{
    observeFile();
    if (failure) {
        setStateLine(QStringLiteral("File unavailable: ") + QString::fromStdString(errorDescription(failure)));
        return;
    }
    if (bytes == m_diskData) {
        setStateLine(QString());
        return;
    }
    if (isEdited()) {
        setStateLine(QStringLiteral("Changed on disk — review before saving"));
        return;
    }
    const auto text = decode(bytes);
    if (!text) {
        setStateLine(QStringLiteral("File unavailable: ")
                     + QString::fromStdString("“" + m_file.filename().string() + "” is not UTF-8 text."));
        return;
    }
    load(bytes, *text);
}

void NativeDocument::stopWatching()
{
    m_reload.cancel();
    m_fileObservation.reset();
    m_directoryObservation.reset();
}

void NativeDocument::showFailure(const std::exception_ptr &error)
{
    if (m_services.alert)
        m_services.alert(this, QString::fromStdString(errorDescription(error)));
}

QCoro::Task<void> NativeDocument::saveAndClose(QPointer<NativeDocument> self)
{
    try {
        auto writing = saving(self);
        co_await std::move(writing);
    } catch (...) {
        if (self)
            self->showFailure(std::current_exception());
        co_return;
    }
    if (self)
        self->close();
}

void NativeDocument::closeEvent(QCloseEvent *event)
{
    if (isEdited() && m_services.askBeforeClosing) {
        switch (m_services.askBeforeClosing(this, displayName())) {
        case CloseAnswer::cancel:
            event->ignore();
            return;
        case CloseAnswer::save:
            // The save reads and writes off the window's thread; the window
            // closes once it is done, and stays with the sentence if not.
            event->ignore();
            startDetached(saveAndClose(this));
            return;
        case CloseAnswer::discard:
            break;
        }
    }
    stopWatching();
    event->accept();
}

} // namespace quorl
