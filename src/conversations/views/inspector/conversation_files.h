#pragma once

#include "conversations/conversation_git.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class Clock;
class ConversationFileDiff;
class ConversationRuntime;
class DocumentOpener;
class FileReveal;

// What the files panel and its diff sheet reach out through. The host keeps
// the opener alive as long as the panel.
struct ConversationFilesServices {
    std::shared_ptr<const ConversationGitReads> git;
    DocumentOpener &documents;
    std::shared_ptr<FileReveal> reveal;
    Clock &clock;
};

// The files panel of a conversation's side panel: the project's folder and
// git branch, and every file the conversation's edit tools named with its
// git status, a diff sheet, opening, copying the path and revealing it.
// The list follows the runtime live; the git state changes only when a
// refresh ends, which happens when the panel is first shown, when the
// project folder changes and on "Refresh git". In preview the git state
// is sample data and nothing is opened or revealed. Never changes the
// repository. Main thread only.
class ConversationFiles final : public QWidget {
    Q_OBJECT

public:
    ConversationFiles(std::shared_ptr<ConversationRuntime> runtime, bool preview, ConversationFilesServices services,
                      QWidget *parent = nullptr);
    ~ConversationFiles() override;

    const std::optional<ConversationGitSnapshot> &snapshot() const { return m_snapshot; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    const std::optional<std::string> &selectedFile() const { return m_selectedFile; }
    // The open diff sheet, while a file is selected.
    ConversationFileDiff *diffSheet() const;

    // Reads git again, as "Refresh git" does.
    void refresh();
    // Opens the diff sheet of a listed path, as its "Diff" does.
    void selectFile(const std::string &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Row {
        std::string path;
        std::string status;
        bool operator==(const Row &) const = default;
    };

    void redraw();
    void redrawRows(std::vector<Row> rows);
    QWidget *row(const Row &shown);
    void closeSheet();
    std::string project() const;
    void finishRefresh(int id, std::optional<ConversationGitSnapshot> snapshot, std::optional<std::string> error);

    std::weak_ptr<ConversationRuntime> m_runtime;
    bool m_preview;
    ConversationFilesServices m_services;

    std::optional<ConversationGitSnapshot> m_snapshot;
    std::optional<std::string> m_error;
    bool m_loading = false;
    std::optional<std::string> m_selectedFile;

    bool m_shown = false;
    bool m_redrawQueued = false;
    int m_refreshID = 0;
    std::optional<std::string> m_refreshedProject;
    std::optional<std::vector<Row>> m_rows;
    QPointer<QWidget> m_sheet;

    QLabel *m_folder = nullptr;
    QLabel *m_branch = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_errorLine = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_emptyNote = nullptr;
    QWidget *m_listBox = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace quorl
