#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quorl {

class AppModel;
class FileReveal;
class UpdateController;

// The About section: this build's version and build, the update checker,
// the support snapshot with its copy button and the diagnostics log, and
// the help window.
class SettingsAbout final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UpdateController *updates = nullptr;
        FileReveal *reveal = nullptr;
        std::function<void(const QString &sceneId)> openScene;
    };

    SettingsAbout(AppModel &root, Services services, QWidget *parent = nullptr);

    // The log's folder with the home folder written "~", or "Not written in
    // this session" without a log file.
    static QString diagnosticsText(const std::optional<std::filesystem::path> &revealed,
                                   const std::filesystem::path &home);

    QLabel *snapshotText() const { return m_snapshot; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *helpButton() const { return m_help; }

private:
    std::string snapshot() const;

    AppModel &m_root;
    Services m_services;
    QLabel *m_snapshot;
    QPushButton *m_copy;
    QPushButton *m_reveal;
    QPushButton *m_help;
};

} // namespace quorl
