#include "lifecycle/pages/git/git_change_sheet.h"

#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/git/project_git_detail.h"
#include "widgets/style/assistive_names.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorl {

GitChangeSheet::GitChangeSheet(std::filesystem::path root, WorkspaceGit::Change change, GitViewServices services,
                               std::function<void()> close, QWidget *parent)
    : GitSheet(std::move(close), parent), m_change(std::move(change)),
      m_detail(new ProjectGitDetail(std::move(root), ProjectGitChange{m_change.path, m_change.code, false}, 0,
                                    std::move(services)))
{
    setObjectName(QStringLiteral("gitChangeSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    // An untracked file has nothing staged to switch to.
    if (m_change.code != "??") {
        QWidget *picker = PageBar::segments(
            Binding<bool>{[this] { return m_staged; }, [this](bool staged) { setStaged(staged); }},
            PageBar::Options<bool>{{false, QStringLiteral("Working tree")}, {true, QStringLiteral("Staged")}});
        picker->setObjectName(QStringLiteral("changes"));
        setAssistiveName(*picker, QStringLiteral("Changes"));
        picker->setFixedWidth(230);
        header->addWidget(picker);
    }
    header->addStretch(1);
    header->addWidget(GitViewParts::doneButton([this] { dismiss(); }));
    column->addLayout(header);
    column->addWidget(m_detail, 1);
}

void GitChangeSheet::setStaged(bool staged)
{
    if (staged == m_staged)
        return;
    m_staged = staged;
    m_detail->setChange(ProjectGitChange{m_change.path, m_change.code, staged}, staged ? 1 : 0);
}

} // namespace quorl
