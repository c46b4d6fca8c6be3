#include "shell/documents/native_documents.h"

#include "app/detached_task.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "platform/views/plain_message_box.h"
#include "platform/views/scene_registry.h"
#include "shell/documents/document_file.h"
#include "shell/documents/log_document.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <system_error>

namespace quorl {

namespace fs = std::filesystem;

namespace {

fs::path canonicalPath(const fs::path &file)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(file, error);
    return error ? fs::absolute(file) : result;
}

// An open asked for by a page or a menu, which waits for no window.
QCoro::Task<void> detachedOpen(QCoro::Task<NativeDocument *> opening)
{
    co_await std::move(opening);
}

} // namespace

NativeDocuments::NativeDocuments(SceneRegistry &scenes, NativeDocument::Services services, QObject *parent)
    : QObject(parent), m_scenes(scenes), m_services(std::move(services))
{
    Scene scene;
    scene.id = sceneId;
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = NativeDocument::defaultSize;
    scene.content = [this](const std::optional<WindowValue> &) -> QWidget * {
        if (!m_pending)
            return nullptr;
        const Pending pending = std::exchange(m_pending, std::nullopt).value();
        return new NativeDocument(pending.file, pending.contents, m_services, pending.leftOut);
    };
    m_scenes.declare(std::move(scene));

    Scene logs;
    logs.id = logSceneId;
    logs.kind = SceneKind::windowGroup;
    logs.defaultSize = LogDocument::defaultSize;
    logs.content = [this](const std::optional<WindowValue> &) -> QWidget * {
        if (!m_pendingLog)
            return nullptr;
        const fs::path file = std::exchange(m_pendingLog, std::nullopt).value();
        return new LogDocument(file, m_services.watching, m_services.clock);
    };
    m_scenes.declare(std::move(logs));
}

NativeDocument::Services NativeDocuments::standardServices(FileWatching &watching, Clock &clock)
{
    return {
        watching,
        clock,
        [](QWidget *window, const QString &sentence) {
            PlainMessageBox alert(QMessageBox::Warning, QString(), sentence, QMessageBox::Ok, window);
            alert.exec();
        },
        [](QWidget *window, const QString &name) {
            PlainMessageBox question(QMessageBox::Warning, QString(),
                                     QStringLiteral("Do you want to save the changes you made to “%1”?").arg(name),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
            question.setInformativeText(QStringLiteral("Your changes will be lost if you don’t save them."));
            switch (question.exec()) {
            case QMessageBox::Save:
                return NativeDocument::CloseAnswer::save;
            case QMessageBox::Discard:
                return NativeDocument::CloseAnswer::discard;
            default:
                return NativeDocument::CloseAnswer::cancel;
            }
        },
        [](QWidget *window, const fs::path &file) -> std::optional<fs::path> {
            const QString chosen =
                QFileDialog::getSaveFileName(window, QString(), QString::fromStdString(file.string()));
            if (chosen.isEmpty())
                return std::nullopt;
            return fs::path(chosen.toStdString());
        },
        [](QWidget *window, const QString &name) {
            PlainMessageBox question(QMessageBox::Warning, QString(),
                                     QStringLiteral("Do you want to revert “%1” to the saved version?").arg(name),
                                     QMessageBox::Cancel, window);
            question.setInformativeText(QStringLiteral("The changes you made since will be lost."));
            QPushButton *revert = question.addButton(QStringLiteral("Revert"), QMessageBox::DestructiveRole);
            question.setDefaultButton(QMessageBox::Cancel);
            question.exec();
            return question.clickedButton() == revert;
        },
    };
}

void NativeDocuments::open(const QUrl &file)
{
    if (file.isLocalFile())
        startDetached(detachedOpen(open(fs::path(file.toLocalFile().toStdString()))));
}

void NativeDocuments::openInProject(const fs::path &file, const fs::path &project)
{
    startDetached(detachedOpen(open(file, project)));
}

NativeDocument *NativeDocuments::shown(const fs::path &file) const
{
    for (NativeDocument *document : documents())
        if (canonicalPath(document->file()) == file) {
            document->show();
            document->raise();
            document->activateWindow();
            return document;
        }
    return nullptr;
}

QCoro::Task<NativeDocument *> NativeDocuments::open(fs::path file, std::optional<fs::path> project)
{
    return opening(this, std::move(file), std::move(project));
}

QCoro::Task<NativeDocument *> NativeDocuments::opening(QPointer<NativeDocuments> self, fs::path file,
                                                       std::optional<fs::path> project)
{
    const fs::path path = canonicalPath(file);
    if (NativeDocument *document = self->shown(path))
        co_return document;
    auto read = std::make_shared<DocumentFile>();
    auto failure = std::make_shared<std::optional<std::string>>();
    // The given path, not the resolved one, is checked against the project,
    // so that a link on the way is followed only when it stays inside.
    auto reading = runInBackground([read, failure, file, project] {
        try {
            *read = DocumentFile::read(file, project);
            if (!NativeDocument::decode(read->bytes))
                throw QuorlError("“" + file.filename().string() + "” could not be opened: it is not UTF-8 text.");
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(reading);
    if (!self)
        co_return nullptr;
    if (*failure) {
        if (self->m_services.alert)
            self->m_services.alert(nullptr, QString::fromStdString(**failure));
        co_return nullptr;
    }
    // Opened meanwhile by another request for the same file.
    if (NativeDocument *document = self->shown(path))
        co_return document;
    self->m_pending = Pending{path, std::move(read->bytes), read->leftOut};
    // Each window is its own value: the file a window shows can change
    // with Save As, so the manager, not the identity, finds it again.
    const QString identity = QString::fromStdString(path.string()) + u'#' + QString::number(++self->m_opened);
    NativeDocument *document = nullptr;
    try {
        document = qobject_cast<NativeDocument *>(self->m_scenes.open(sceneId, WindowValue{identity, {}}));
    } catch (...) {
        self->m_pending.reset();
        if (self->m_services.alert)
            self->m_services.alert(nullptr, QString::fromStdString(errorDescription(std::current_exception())));
        co_return nullptr;
    }
    self->m_pending.reset();
    if (document)
        document->refreshTitle();
    co_return document;
}

void NativeDocuments::openLog(const QUrl &file)
{
    if (file.isLocalFile())
        openLog(fs::path(file.toLocalFile().toStdString()));
}

LogDocument *NativeDocuments::openLog(const fs::path &file)
{
    const fs::path path = canonicalPath(file);
    for (QWidget *window : m_scenes.windows(logSceneId))
        if (auto *log = qobject_cast<LogDocument *>(window); log && canonicalPath(log->file()) == path) {
            log->show();
            log->raise();
            log->activateWindow();
            return log;
        }
    // The file is read by the window, off the main thread.
    m_pendingLog = path;
    auto *log = qobject_cast<LogDocument *>(
        m_scenes.open(logSceneId, WindowValue{QString::fromStdString(path.string()), {}}));
    m_pendingLog.reset();
    return log;
}

void NativeDocuments::openAsking(const std::optional<fs::path> &project)
{
    const QString start = project ? QString::fromStdString(project->string()) : QString();
    const QString chosen = QFileDialog::getOpenFileName(
        nullptr, QString(), start,
        QStringLiteral("Plain text, source, JSON and YAML (*.txt *.text *.md *.markdown *.log *.c *.cc *.cpp *.cxx *.h "
                       "*.hpp *.m *.mm *.swift *.py *.rb *.js *.mjs *.cjs *.ts *.tsx *.jsx *.go *.rs *.java *.kt *.sh "
                       "*.zsh *.css *.html *.xml *.json *.jsonl *.yaml *.yml *.toml *.ini *.cfg *.conf);;All files (*)"));
    if (!chosen.isEmpty())
        startDetached(detachedOpen(open(fs::path(chosen.toStdString()))));
}

std::vector<NativeDocument *> NativeDocuments::documents() const
{
    std::vector<NativeDocument *> result;
    for (QWidget *window : m_scenes.windows(sceneId))
        if (auto *document = qobject_cast<NativeDocument *>(window))
            result.push_back(document);
    return result;
}

std::vector<NativeDocument *> NativeDocuments::editedDocuments() const
{
    std::vector<NativeDocument *> result;
    for (NativeDocument *document : documents())
        if (document->isEdited())
            result.push_back(document);
    return result;
}

NativeDocument *NativeDocuments::activeDocument() const
{
    return qobject_cast<NativeDocument *>(QApplication::activeWindow());
}

} // namespace quorl
