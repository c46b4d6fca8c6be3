#pragma once

#include "screens/tab_walk_check.h"

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quorl::testing {

class ViewFixture;

// One screen of an area: a window or widget built from the fixtures, drawn
// at a fixed size with the fixture's fixed clock and zone.
struct ScreenScene {
    QString area;
    QString name;
    QSize size;
    std::function<QWidget *(ViewFixture &fixture)> build;
    // A window must also open whole on a small screen; a part of one drawn
    // at length (a gallery, a pane) need not.
    bool window = true;
    // A pop-up the scene draws in place over its page, where the program
    // opens it as a window of its own: opens it so, as the program does,
    // over the built scene once it shows, and gives that window, which the
    // walk with Tab goes round in place of the page.
    std::function<QWidget *(QWidget &scene)> openOwnWindow = {};
    // A peek the scene shows open whose page makes its card from what
    // opened it: how a person opens it again, from its card or row.
    PeekOpening peekOpening = {};
};

class ScreenCatalog {
public:
    void add(ScreenScene scene) { m_scenes.push_back(std::move(scene)); }
    const std::vector<ScreenScene> &scenes() const { return m_scenes; }

private:
    std::vector<ScreenScene> m_scenes;
};

// Each area adds its scenes through one function of its own.
void addFoundationScreens(ScreenCatalog &catalog);
void addViewKitScreens(ScreenCatalog &catalog);
void addViewKit2Screens(ScreenCatalog &catalog);
void addBrowserScreens(ScreenCatalog &catalog);
void addComposerScreens(ScreenCatalog &catalog);
void addTranscriptScreens(ScreenCatalog &catalog);
void addTranscriptViewScreens(ScreenCatalog &catalog);
void addPromptsScreens(ScreenCatalog &catalog);
void addShellKitScreens(ScreenCatalog &catalog);
void addRequestsScreens(ScreenCatalog &catalog);
void addServicesScreens(ScreenCatalog &catalog);
void addContextForksScreens(ScreenCatalog &catalog);
void addContextAuraScreens(ScreenCatalog &catalog);
void addContextGitScreens(ScreenCatalog &catalog);
void addContextCompactionScreens(ScreenCatalog &catalog);
void addContextCutShortScreens(ScreenCatalog &catalog);
void addConversationListScreens(ScreenCatalog &catalog);
void addConversationHeaderScreens(ScreenCatalog &catalog);
void addMenusScreens(ScreenCatalog &catalog);
void addConversationViewScreens(ScreenCatalog &catalog);
void addEnvironmentsScreens(ScreenCatalog &catalog);
void addEnvironmentsWindowScreens(ScreenCatalog &catalog);
// The migration assistant.
void addMigrationScreens(ScreenCatalog &catalog);
void addShellEntryScreens(ScreenCatalog &catalog);
void addWorkspaceScreens(ScreenCatalog &catalog);
// The help guide, the feedback window and the project search.
void addHelpScreens(ScreenCatalog &catalog);
void addLauncherScreens(ScreenCatalog &catalog);
void addPerformanceChartScreens(ScreenCatalog &catalog);
void addProposalScreens(ScreenCatalog &catalog);
void addInspectorScreens(ScreenCatalog &catalog);
void addComposerFooterScreens(ScreenCatalog &catalog);
void addProjectManagerScreens(ScreenCatalog &catalog);
void addGitScreens(ScreenCatalog &catalog);
void addOverviewScreens(ScreenCatalog &catalog);
void addWorkChromeScreens(ScreenCatalog &catalog);
void addGovernanceScreens(ScreenCatalog &catalog);
// The pattern and principle document window and its sheets.
void addGovernanceWindowScreens(ScreenCatalog &catalog);
// The category picker and the category audit.
void addGovernanceCategoryScreens(ScreenCatalog &catalog);
// The header buttons and the reading view of a pattern or principle.
void addGovernanceReadingScreens(ScreenCatalog &catalog);
// The Patterns and Principles pages' parts.
void addLibraryScreens(ScreenCatalog &catalog);
// The Patterns and Principles pages themselves, added by addLibraryScreens.
void addLibraryPageScreens(ScreenCatalog &catalog);
void addEpicSettingsScreens(ScreenCatalog &catalog);
void addCoverageScreens(ScreenCatalog &catalog);
void addDecisionScreens(ScreenCatalog &catalog);
void addReleasesScreens(ScreenCatalog &catalog);
// The Home and Epics pages.
void addEpicsScreens(ScreenCatalog &catalog);
// The Stories page and the project manager's window.
void addStoriesScreens(ScreenCatalog &catalog);
void addPlanningScreens(ScreenCatalog &catalog);
void addProjectScreens(ScreenCatalog &catalog);
void addTestsScreens(ScreenCatalog &catalog);
void addSurfacesScreens(ScreenCatalog &catalog);
// The project window's lifecycle parts.
void addShellLifecycleScreens(ScreenCatalog &catalog);
// The story panes and pop-out.
void addStoryScreens(ScreenCatalog &catalog);
// The epic window's plan, performance and retro panes.
void addEpicPaneScreens(ScreenCatalog &catalog);
void addEpicWindowScreens(ScreenCatalog &catalog);
// The item window and its brief.
void addItemWindowScreens(ScreenCatalog &catalog);
// The settings window's sections.
void addSettingsScreens(ScreenCatalog &catalog);
void addProjectSettingsScreens(ScreenCatalog &catalog);
// The registry page, the review window, the starter cards and the account controls.
void addRegistryScreens(ScreenCatalog &catalog);

// Every area's scenes.
ScreenCatalog allScreens();

} // namespace quorl::testing
