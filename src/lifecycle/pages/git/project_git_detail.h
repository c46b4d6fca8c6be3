#pragma once

#include "lifecycle/pages/git/git_view_services.h"
#include "lifecycle/pages/git/project_git_change.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace quorl {

class SelectableText;

class TranscriptView;
class TranscriptViewport;

// One changed file: its path, status and side over the loaded text, a
// progress indicator, the failure's sentence or "No text diff". Loads when
// made and whenever the generation changes; an older load's text is then
// dropped. Main thread only.
class ProjectGitDetail final : public QWidget {
    Q_OBJECT

public:
    ProjectGitDetail(std::filesystem::path repository, ProjectGitChange change, int generation,
                     GitViewServices services, QWidget *parent = nullptr);
    ~ProjectGitDetail() override;

    void setChange(ProjectGitChange change, int generation);

    const ProjectGitChange &change() const { return m_change; }
    const std::string &content() const { return m_content; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    std::filesystem::path file() const { return m_repository / m_change.path; }
    // The two items of the "…" menu.
    void reveal();
    void copyPath();

private:
    void load();
    void finishLoad(int generation, std::optional<std::string> content, std::optional<std::string> error);
    void redraw();

    std::filesystem::path m_repository;
    ProjectGitChange m_change;
    int m_generation;
    GitViewServices m_services;
    std::string m_content;
    std::optional<std::string> m_error;
    bool m_loading = false;

    TranscriptViewport *m_viewport;
    QLabel *m_side = nullptr;
    QPushButton *m_open = nullptr;
    QStackedLayout *m_area = nullptr;
    SelectableText *m_errorText = nullptr;
    TranscriptView *m_pane = nullptr;
};

} // namespace quorl
