#pragma once

#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/git_view_services.h"
#include "workspace/workspace_git_model.h"

#include <functional>
#include <optional>

class QStackedLayout;
class QLabel;

namespace quorl {

class TranscriptView;
class TranscriptViewport;

// One file of one past commit.
struct GitPatchTarget {
    std::string commit;
    std::string path;

    std::string id() const { return commit + path; }
    friend bool operator==(const GitPatchTarget &, const GitPatchTarget &) = default;
};

// The 850 × 600 sheet of one file's patch in a past commit, loaded once
// when made. "Done" and Escape run `close`.
class GitPatchView final : public GitSheet {
    Q_OBJECT

public:
    GitPatchView(std::filesystem::path root, GitPatchTarget target, const WorkspaceGitModel::Operations &git,
                 Clock &clock, std::function<void()> close, QWidget *parent = nullptr);
    ~GitPatchView() override;

    const std::optional<std::string> &content() const { return m_content; }
    const std::optional<std::string> &error() const { return m_error; }

private:
    void finishLoad(std::optional<std::string> content, std::optional<std::string> error);

    GitPatchTarget m_target;
    std::optional<std::string> m_content;
    std::optional<std::string> m_error;
    TranscriptViewport *m_viewport;
    QStackedLayout *m_area = nullptr;
    QLabel *m_errorText = nullptr;
    TranscriptView *m_pane = nullptr;
};

} // namespace quorl
