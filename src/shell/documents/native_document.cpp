#include "shell/documents/native_document.h"

#include "core/quorl_error.h"
#include "platform/watching/file_watching.h"
#include "shell/documents/document_file.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/text_find_bar.h"
#include "widgets/text/themed_label.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr Duration documentReactionDelay = std::chrono::milliseconds(150);

QString nameOf(const fs::path &file)
{
    return QString::fromStdString(file.filename().string());
}

QString qtPath(const fs::path &file)
{
    return QString::fromStdString(file.string());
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

std::optional<QByteArray> tryReadBytes(const fs::path &file)
{
    try {
        return readBytes(file);
    } catch (const QuorlError &) {
        return std::nullopt;
    }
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
    m_text->setAccessibleName(QString::fromStdString(m_file.filename().string()));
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
    m_text->replaceText(text, true);
    m_text->document()->setModified(false);
    setStateLine(QString());
}

void NativeDocument::setStateLine(const QString &text)
{
    m_state->setText(text);
    m_state->setVisible(!text.isEmpty());
}

void NativeDocument::write(const fs::path &destination)
{
    if (isShortened())
        throw QuorlError("Only the beginning of “" + m_file.filename().string() + "” is open, so it cannot be saved.");
    QString text = m_text->toPlainText();
    if (m_crlf)
        text.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8();
    // Written beside the file and renamed over it, so a failed write never
    // leaves half a file.
    QSaveFile target(qtPath(destination));
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw QuorlError("“" + destination.filename().string() + "” could not be saved: "
                         + target.errorString().toStdString() + ".");
    m_diskData = tryReadBytes(destination).value_or(QByteArray());
    m_text->document()->setModified(false);
}

void NativeDocument::save()
{
    if (const auto current = tryReadBytes(m_file); current && *current != m_diskData)
        throw QuorlError("The file changed on disk. Revert to the saved version, or save your edits to a different file.");
    write(m_file);
    observeFile();
}

void NativeDocument::saveAs(const fs::path &destination)
{
    write(destination);
    m_file = destination;
    refreshTitle();
    observeFile();
    Q_EMIT fileChanged(m_file);
}

void NativeDocument::askAndSaveAs()
{
    if (!m_services.askForSaveLocation)
        return;
    const auto destination = m_services.askForSaveLocation(this, m_file);
    if (!destination)
        return;
    try {
        saveAs(*destination);
    } catch (...) {
        showFailure(std::current_exception());
    }
}

void NativeDocument::saveShowingFailure()
{
    try {
        save();
    } catch (...) {
        showFailure(std::current_exception());
    }
}

void NativeDocument::revertAsking()
{
    if (isEdited() && m_services.askBeforeReverting && !m_services.askBeforeReverting(this, displayName()))
        return;
    try {
        revert();
    } catch (...) {
        showFailure(std::current_exception());
    }
}

void NativeDocument::revert()
{
    if (isShortened())
        return;
    const QByteArray bytes = readBytes(m_file);
    const auto text = decode(bytes);
    if (!text)
        throw QuorlError("“" + m_file.filename().string() + "” is not UTF-8 text.");
    load(bytes, *text);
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
    try {
        const QByteArray bytes = readBytes(m_file);
        if (bytes == m_diskData) {
            observeFile();
            return;
        }
        if (isEdited()) {
            setStateLine(QStringLiteral("Changed on disk — review before saving"));
            observeFile();
            return;
        }
        revert();
    } catch (...) {
        setStateLine(QStringLiteral("File unavailable: ") + QString::fromStdString(errorDescription(std::current_exception())));
    }
    observeFile();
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

void NativeDocument::closeEvent(QCloseEvent *event)
{
    if (isEdited() && m_services.askBeforeClosing) {
        switch (m_services.askBeforeClosing(this, displayName())) {
        case CloseAnswer::cancel:
            event->ignore();
            return;
        case CloseAnswer::save:
            try {
                save();
            } catch (...) {
                showFailure(std::current_exception());
                event->ignore();
                return;
            }
            break;
        case CloseAnswer::discard:
            break;
        }
    }
    stopWatching();
    event->accept();
}

} // namespace quorl
