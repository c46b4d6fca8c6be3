#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "conversations/conversation_git.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_hero.h"
#include "lifecycle/pages/governance/governance_view.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "platform/views/scene_registry.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "shell/project_window/workspace_view.h"
#include "support/refused_opening.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class LibrarySectionBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// The Patterns and Principles tabs of a project window, through the
// section pages the program hands its workspaces.
class LibrarySectionTest : public ::testing::Test, public AppModelFixture {
protected:
    RecordingDocuments documents;
    LibrarySectionBrowser browser;
    OwnerFileSecretStore secrets{fs::path(temporary.path().toStdString()) / "sign-in.json"};
    GovernanceUpdates updates{hub};
    RegistryLibrary registry{
        std::make_unique<RegistryAccount>(std::nullopt, RegistryAccount::Services{clock, browser, secrets, nullptr, RegistryHTTP(), {}, 0, {}}),
        RegistryLibrary::Services{clock, fs::path(temporary.path().toStdString()) / "journal"}};
};

TEST_F(LibrarySectionTest, BothTabsShowTheirLibraryAndAReadWorkspaceGivesAFreshPage)
{
    const fs::path project = makeProject("shop");
    auto root = makeRoot();
    AppModel *session = root->openSession(project);
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
    LifecyclePageHosts hosts;
    hosts.scenes = &scenes;
    hosts.registry = [this] { return &registry; };
    hosts.governanceUpdates = &updates;
    view->setSectionPages(lifecycleSectionPages(documents, hosts));
    view->resize(1280, 820);
    view->show();

    struct Case {
        WorkspaceSection section;
        GovernanceKind kind;
    };
    for (const Case c : {Case{WorkspaceSection::patterns, GovernanceKind::patterns},
                         Case{WorkspaceSection::principles, GovernanceKind::principles}}) {
        session->navigate(c.section);
        ASSERT_TRUE(waitUntil([&] {
            auto *page = qobject_cast<GovernanceView *>(view->page());
            return page && page->kind() == c.kind;
        }));
        EXPECT_EQ(qobject_cast<GovernanceView *>(view->page())->project(), project);
    }

    QPointer<GovernanceView> before = qobject_cast<GovernanceView *>(view->page());
    session->setWorkspaceRevision(session->workspaceRevision() + 1);
    ASSERT_TRUE(waitUntil([&] { return !before && qobject_cast<GovernanceView *>(view->page()); }));

    // The hero's tile leads to the Coverage page.
    auto *hero = view->page()->findChild<GovernanceHero *>();
    ASSERT_NE(hero, nullptr);
    hero->coverageTile()->click();
    EXPECT_TRUE(waitUntil([&] { return session->section() == WorkspaceSection::coverage; }));
}

} // namespace
} // namespace quorl::testing
