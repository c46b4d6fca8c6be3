#include "lifecycle/pages/lifecycle_section_pages.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/views/conversation_view_services.h"
#include "governance/governance_project_library.h"
#include "governance/views/workspace_coverage.h"
#include "lifecycle/pages/epics/lifecycle_epics_page.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/project_git_section.h"
#include "lifecycle/pages/governance/governance_matching_files.h"
#include "lifecycle/pages/governance/governance_view.h"
#include "lifecycle/pages/home/lifecycle_home.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/pages/releases/lifecycle_releases_page.h"
#include "lifecycle/pages/stories/lifecycle_stories_page.h"
#include "lifecycle/pages/surfaces/lifecycle_surfaces_page.h"
#include "lifecycle/pages/tests/lifecycle_tests_page.h"
#include "lifecycle/pages/workspace_processes.h"
#include "lifecycle/pages/workspace_search.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/desktop_failure_alert.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace quorl {
namespace {

// The coverage file panel's "Matching files" sheet, where the program's
// library runs the matcher script; a library of another kind offers none.
CoverageFilePanel::MatchingSheet matchingFilesSheet(AppModel &session, DocumentOpener &documents)
{
    const auto *library = dynamic_cast<const GovernanceProjectLibrary *>(session.services().governance.get());
    if (!library)
        return {};
    return [&documents, matcher = library->matcher()](const std::filesystem::path &project, const GovernanceItem &item,
                                                      QWidget *parent) {
        return sheetDialog(parent, QStringLiteral("matchingFilesSheet"), [&](std::function<void()> close) {
            return new GovernanceMatchingFiles(project, item, matcher, documents, std::make_shared<DesktopFileReveal>(alertDesktopFailure),
                                               std::move(close));
        });
    };
}

// The Patterns or Principles page of the session's project; none without a
// project, or without the registry and the recorder of library changes.
QWidget *libraryPage(AppModel &session, GovernanceKind kind, const LifecyclePageHosts &hosts, QWidget *parent)
{
    RegistryLibrary *registry = hosts.registry ? hosts.registry() : nullptr;
    if (!session.project() || !registry || !hosts.governanceUpdates)
        return nullptr;
    QPointer<AppModel> model(&session);
    return new GovernanceView(
        session, *session.project(), kind,
        [model] {
            // The workspace replaces this page on the way: not from inside
            // the tile's own click.
            if (model)
                QTimer::singleShot(0, model.data(), [model] {
                    if (model)
                        model->navigate(WorkspaceSection::coverage);
                });
        },
        {session.services().hub, session.services().clock, *registry, *hosts.governanceUpdates, hosts.scenes,
         std::make_shared<DesktopFileReveal>(alertDesktopFailure), {},
         hosts.conversations ? hosts.conversations->links : TranscriptLinkActions()},
        parent);
}

} // namespace

WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents, LifecyclePageHosts hosts)
{
    return [&documents, hosts](AppModel &session, WorkspaceSection section, const WorkspacePageInputs &inputs,
                               QWidget *parent) -> QWidget * {
        switch (section) {
        case WorkspaceSection::home:
            return new LifecycleHome(session, inputs.overview,
                                     {hosts.scenes, hosts.conversations ? &hosts.conversations->shows : nullptr,
                                      hosts.conversations ? &hosts.conversations->browsers : nullptr},
                                     parent);
        case WorkspaceSection::processes:
            return new WorkspaceProcesses(session, documents, parent);
        case WorkspaceSection::git:
            // Without a project the workspace asks for one.
            return session.project() ? new ProjectGitSection(session, documents, parent) : nullptr;
        case WorkspaceSection::coverage:
            // The items come with the window's catalog snapshot, handed over
            // as soon as the page is made.
            return new WorkspaceCoverage(session, {},
                                         {documents, std::make_shared<DesktopFileReveal>(alertDesktopFailure),
                                          matchingFilesSheet(session, documents),
                                          std::chrono::milliseconds(QApplication::doubleClickInterval())},
                                         parent);
        case WorkspaceSection::releases:
            return new LifecycleReleasesPage(session, {hosts.scenes, hosts.conversations, hosts.motion}, parent);
        case WorkspaceSection::planning:
            return new LifecyclePlanningPage(session, {hosts.scenes, hosts.defaults, {}}, parent);
        case WorkspaceSection::tests:
            return new LifecycleTestsPage(session, {hosts.scenes, hosts.motion, nullptr, &documents, {}}, parent);
        case WorkspaceSection::epics:
            return new LifecycleEpicsPage(session, LifecycleEpicsPage::Pane::board,
                                          {hosts.scenes, hosts.motion, hosts.epicCard}, parent);
        case WorkspaceSection::stories:
            return new LifecycleStoriesPage(
                session, LifecycleStoriesPage::Pane::ready,
                {hosts.scenes, hosts.motion, hosts.defaults, hosts.epicCard, hosts.storyCard, hosts.inputCard}, parent);
        case WorkspaceSection::surfaces:
            return new LifecycleSurfacesPage(session, {hosts.scenes, hosts.motion}, parent);
        case WorkspaceSection::patterns:
            return libraryPage(session, GovernanceKind::patterns, hosts, parent);
        case WorkspaceSection::principles:
            return libraryPage(session, GovernanceKind::principles, hosts, parent);
        case WorkspaceSection::search:
            // The documents come with the window's catalog snapshot.
            return new WorkspaceSearch(session, documents, parent);
        default:
            return nullptr;
        }
    };
}

} // namespace quorl
