#include "screens/screen_catalog.h"

namespace quorl::testing {

ScreenCatalog allScreens()
{
    ScreenCatalog catalog;
    addFoundationScreens(catalog);
    addViewKitScreens(catalog);
    addViewKit2Screens(catalog);
    addBrowserScreens(catalog);
    addComposerScreens(catalog);
    addTranscriptScreens(catalog);
    addTranscriptViewScreens(catalog);
    addPromptsScreens(catalog);
    addShellKitScreens(catalog);
    addRequestsScreens(catalog);
    addServicesScreens(catalog);
    addContextForksScreens(catalog);
    addContextAuraScreens(catalog);
    addContextGitScreens(catalog);
    addContextCompactionScreens(catalog);
    addContextCutShortScreens(catalog);
    addConversationListScreens(catalog);
    addConversationHeaderScreens(catalog);
    addMenusScreens(catalog);
    addConversationViewScreens(catalog);
    addEnvironmentsScreens(catalog);
    addEnvironmentsWindowScreens(catalog);
    addMigrationScreens(catalog);
    addShellEntryScreens(catalog);
    addWorkspaceScreens(catalog);
    addHelpScreens(catalog);
    addLauncherScreens(catalog);
    addPerformanceChartScreens(catalog);
    addProposalScreens(catalog);
    addInspectorScreens(catalog);
    addComposerFooterScreens(catalog);
    addProjectManagerScreens(catalog);
    addGitScreens(catalog);
    addOverviewScreens(catalog);
    addWorkChromeScreens(catalog);
    addGovernanceScreens(catalog);
    // The document window and its sheets.
    addGovernanceWindowScreens(catalog);
    // A pattern's categories: the picker and the audit.
    addGovernanceCategoryScreens(catalog);
    addGovernanceReadingScreens(catalog);
    addLibraryScreens(catalog);
    addEpicSettingsScreens(catalog);
    addCoverageScreens(catalog);
    addDecisionScreens(catalog);
    addReleasesScreens(catalog);
    addEpicsScreens(catalog);
    addStoriesScreens(catalog);
    addPlanningScreens(catalog);
    addTestsScreens(catalog);
    addSurfacesScreens(catalog);
    addShellLifecycleScreens(catalog);
    // The story panes and pop-out.
    addStoryScreens(catalog);
    // The epic window's plan, performance and retro panes.
    addEpicPaneScreens(catalog);
    addEpicWindowScreens(catalog);
    addProjectScreens(catalog);
    addProjectSettingsScreens(catalog);
    addItemWindowScreens(catalog);
    addSettingsScreens(catalog);
    addRegistryScreens(catalog);
    return catalog;
}

} // namespace quorl::testing
