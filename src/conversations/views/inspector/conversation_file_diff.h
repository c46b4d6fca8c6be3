#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QStackedLayout;

namespace quorl {

class Clock;
class ConversationGitReads;
class TranscriptView;
class TranscriptViewport;

// The 760 × 560 sheet of one listed file's git diff: the working tree
// against the index, or the index against the last commit, switched in
// place, shown as one fenced "diff" entry in a read-only transcript pane.
// It loads when made and on every switch; a switch during a load makes
// that load's answer stale. In preview it shows a sample. Never changes
// the repository. Main thread only.
class ConversationFileDiff final : public QWidget {
    Q_OBJECT

public:
    // "Done" and Escape run `close`.
    ConversationFileDiff(std::string project, std::string path, bool preview,
                         std::shared_ptr<const ConversationGitReads> git, Clock &clock, std::function<void()> close,
                         QWidget *parent = nullptr);
    ~ConversationFileDiff() override;

    bool staged() const { return m_staged; }
    void setStaged(bool staged);
    const std::string &source() const { return m_source; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    TranscriptView &pane() const { return *m_pane; }

    // The sample shown in preview's "Working tree" view.
    static const char *const sampleDiff;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void finishLoad(int id, std::optional<std::string> source, std::optional<std::string> error);
    void redraw();

    std::string m_project;
    std::string m_path;
    bool m_preview;
    std::shared_ptr<const ConversationGitReads> m_git;
    std::function<void()> m_close;

    bool m_staged = false;
    std::string m_source;
    std::optional<std::string> m_error;
    bool m_loading = false;
    int m_loadID = 0;

    TranscriptViewport *m_viewport;
    TranscriptView *m_pane = nullptr;
    QAbstractButton *m_workingTree = nullptr;
    QAbstractButton *m_stagedButton = nullptr;
    QStackedLayout *m_content = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace quorl
