#pragma once

#include "platform/desktop/document_opener.h"
#include "shell/documents/native_document.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <vector>

namespace quorl {

class LogDocument;
class SceneRegistry;

// The application's own document manager: one plain-text window per file,
// opened through the scene registry; a second open of the same file brings
// its window forward, also after the window moved to another file.
class NativeDocuments final : public QObject, public DocumentOpener {
    Q_OBJECT
public:
    NativeDocuments(SceneRegistry &scenes, NativeDocument::Services services, QObject *parent = nullptr);

    static inline const QString sceneId = QStringLiteral("plain-text-document");
    static inline const QString logSceneId = QStringLiteral("log-document");
    // The dialogs and alerts a person sees; tests pass their own.
    static NativeDocument::Services standardServices(FileWatching &watching, Clock &clock);

    void open(const QUrl &file) override;
    void openInProject(const std::filesystem::path &file, const std::filesystem::path &project) override;
    void openLog(const QUrl &file) override;
    // The log's window, brought forward when it is open already.
    LogDocument *openLog(const std::filesystem::path &file);
    // The window of the file, or nothing when it could not be opened (the
    // person was told why). The file is read off the main thread, only when
    // it is a regular file, and only inside the project when one is given;
    // of a large file only the beginning is shown.
    QCoro::Task<NativeDocument *> open(std::filesystem::path file,
                                       std::optional<std::filesystem::path> project = std::nullopt);
    // Asks for a plain-text, source, JSON or YAML file, starting in the
    // project's folder when there is one.
    void openAsking(const std::optional<std::filesystem::path> &project);

    std::vector<NativeDocument *> documents() const;
    // The windows whose edits are not saved, which the quit guard names.
    std::vector<NativeDocument *> editedDocuments() const;
    NativeDocument *activeDocument() const;

private:
    // The wait of open: it holds only values and reaches the manager
    // through `self`, which a manager gone meanwhile leaves empty.
    static QCoro::Task<NativeDocument *> opening(QPointer<NativeDocuments> self, std::filesystem::path file,
                                                 std::optional<std::filesystem::path> project);
    NativeDocument *shown(const std::filesystem::path &file) const;

    SceneRegistry &m_scenes;
    NativeDocument::Services m_services;

    struct Pending {
        std::filesystem::path file;
        QByteArray contents;
        std::int64_t leftOut = 0;
    };
    std::optional<Pending> m_pending;
    std::optional<std::filesystem::path> m_pendingLog;
    int m_opened = 0;
};

} // namespace quorl
