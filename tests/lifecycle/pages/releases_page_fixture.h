#pragma once

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "conversation_tools_fixture.h"
#include "conversations/conversation_git.h"
#include "core/text/search_fold.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/releases/deployment_popout.h"
#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/pages/releases/lifecycle_releases_page.h"
#include "lifecycle/pages/releases/new_release_dialog.h"
#include "lifecycle/pages/releases/release_panes.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/pages/releases/release_settings_pane.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/releases_board.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_peek.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "platform/views/scene_registry.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "shell/project_window/workspace_view.h"
#include "support/git_setup.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <sstream>

namespace quorl::testing {

// A project whose record holds ready epics, releases and deployments made
// by the store operations, on a git repository of one commit on main.
class ReleasesPageTest : public ConversationToolsTest {
protected:
    // The snapshot reads the project's tags from git.
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        writeTestFile(project / "README.md", "# Shop\n");
        setUpGit(project, {QStringLiteral("add"), QStringLiteral("README.md")});
        setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    }

    // A snapshot of one planned release of that version, with no epics.
    static ReleasesSnapshot oneRelease(const std::string &version)
    {
        ReleasesSnapshot snapshot;
        ReleasesSnapshot::Entry entry;
        entry.id = QUuid::createUuid();
        entry.version = version;
        entry.branch = "release/" + version;
        snapshot.entries = {entry};
        return snapshot;
    }

    // An epic whose gate went green and that no release holds.
    Epic readyEpic(const std::string &title)
    {
        const Item plan = runTask(store().insert(itemRecord("Plan for " + title)));
        Epic epic = epicRecord(title);
        epic.itemID = plan.id;
        epic.signedOffAt = clock.now();
        epic.buildStartedAt = clock.now();
        epic = runTask(store().insert(std::move(epic)));
        runTask(store().insert(StageCompletion(Stage::epic(EpicStage::gate), epic.id, clock.now(), Party::quorl())));
        return epic;
    }

    Release release(std::vector<QUuid> epics, ReleaseKind kind = ReleaseKind::minor)
    {
        return runTask(store().perform(
            [epics, kind](StoreSession &session) { return createRelease(session, kind, epics); }));
    }

    Deployment deployment(const std::string &name)
    {
        return runTask(store().perform([name](StoreSession &session) {
            return setDeployment(session, name, "make " + name, std::nullopt, std::nullopt, std::nullopt);
        }));
    }

    std::vector<QUuid> epicsOf(const QUuid &releaseID)
    {
        std::vector<QUuid> ids;
        for (const ReleaseEpic &link : runTask(store().perform(
                 [releaseID](StoreSession &session) { return epicsOfRelease(session, releaseID); })))
            ids.push_back(link.epicID);
        return ids;
    }

    std::vector<std::string> deploymentsOf(const QUuid &releaseID)
    {
        std::vector<std::string> names;
        for (const Deployment &found : runTask(store().perform(
                 [releaseID](StoreSession &session) { return deploymentsOfRelease(session, releaseID); })))
            names.push_back(found.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<Release> fetched(const QUuid &id) { return runTask(store().fetch<Release>(id)); }

    std::unique_ptr<LifecycleReleasesPage> shownPage(LifecycleReleasesPage::Services services = {})
    {
        auto page = std::make_unique<LifecycleReleasesPage>(*session, services);
        page->resize(1300, 860);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->board().snapshot().has_value(); }))
            << page->board().issue().value_or("no issue");
        return page;
    }

    // Waits for the board to hold a snapshot that passes `test`.
    bool boardShows(LifecycleReleasesPage &page, const std::function<bool(const ReleasesSnapshot &)> &test)
    {
        return waitUntil([&] { return page.board().snapshot() && test(*page.board().snapshot()); });
    }

    // The board the page shows: each new snapshot makes one, and the one
    // before it is hidden until it goes.
    static ReleasesBoard *shownBoard(const QWidget &page)
    {
        for (ReleasesBoard *board : page.findChildren<ReleasesBoard *>())
            if (!board->isHidden())
                return board;
        return nullptr;
    }

    // The first shown button of that name: a redrawn row leaves its old
    // buttons hidden until the event loop deletes them, and shows its new
    // ones from the event loop.
    static QAbstractButton *button(QWidget &owner, const QString &name)
    {
        settle();
        for (QAbstractButton *found : owner.findChildren<QAbstractButton *>(name))
            if (found->isVisibleTo(&owner))
                return found;
        return nullptr;
    }

    static void settle()
    {
        for (int n = 0; n < 20; ++n)
            QCoreApplication::processEvents();
    }
};

} // namespace quorl::testing
