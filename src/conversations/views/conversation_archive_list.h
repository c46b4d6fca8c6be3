#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "conversations/transcript/transcript_archive.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorl {

class ConversationRuntime;
class FileReveal;
class SerialExecutor;

// The inspector's list of the archive marks in a conversation's loaded
// transcript, each with "Inspect" (the archived payload in a preview sheet)
// and "Reveal" (the file in the file manager). It only reads: nothing goes
// back into the agent's context. The archived files are looked at off the
// main thread, and only inside the archive folders it is given.
class ConversationArchiveList final : public QWidget {
    Q_OBJECT

public:
    ConversationArchiveList(const std::shared_ptr<ConversationRuntime> &runtime,
                            std::vector<std::filesystem::path> archiveRoots, std::shared_ptr<FileReveal> reveal,
                            QWidget *parent = nullptr);
    ~ConversationArchiveList() override;

    // "Image", "Document", otherwise "Tool result".
    static QString kindLabel(const std::string &kind);

    // The payload being previewed, until its sheet is closed.
    const std::optional<ConversationAttachment> &selected() const { return m_selected; }
    // The last failure; a later success leaves it.
    const std::optional<std::string> &error() const { return m_error; }

    void inspect(const TranscriptArchive &archive);
    void reveal(const TranscriptArchive &archive);

private:
    using Listed = std::vector<std::pair<std::string, TranscriptArchive>>;

    void refresh();
    void rebuild();
    QWidget *row(const TranscriptArchive &archive);
    void fail(std::string sentence);
    void present(ConversationAttachment attachment);

    std::weak_ptr<ConversationRuntime> m_runtime;
    std::vector<std::filesystem::path> m_archiveRoots;
    std::shared_ptr<FileReveal> m_reveal;
    std::shared_ptr<SerialExecutor> m_disk;
    std::optional<ConversationAttachment> m_selected;
    std::optional<std::string> m_error;
    Listed m_listed;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QLabel *m_errorLine;
    QLabel *m_footnote;
    bool m_refreshQueued = false;
};

} // namespace quorl
