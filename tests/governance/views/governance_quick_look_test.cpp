#include "conversations/views/conversation_toolbar.h"
#include "core/files/file_access.h"
#include "core/processes/cancellation_token.h"
#include "governance/governance_notifications.h"
#include "governance/views/governance_quick_look.h"
#include "governance/views/governance_reading.h"
#include "platform/watching/project_file_events.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_library_fixture.h"
#include "registry/views/registry_review.h"
#include "registry/views/registry_sync_badge.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QLabel>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char *quickUnlinked = "---\nname: Errors\ndescription: How errors show.\nmatch: Views.\n---\nBody.\n";
constexpr const char *quickLinked = "---\nname: Errors\nregistryId: p1\nversion: 3\n---\nBody.\n";
constexpr const char *quickChanged =
    "---\nname: Errors\nregistryId: p1\nversion: 3\nlastSyncedHash: stale\n---\nChanged.\n";

class GovernanceQuickLookTest : public testing::RegistryLibraryTest {
protected:
    std::unique_ptr<GovernanceQuickLook> quickLook(const GovernanceItem &item,
                                                   GovernanceQuickLook::Actions actions = {})
    {
        auto view = std::make_unique<GovernanceQuickLook>(
            project, item, std::move(actions), GovernanceQuickLook::Services{hub, clock, *library, {}, &updates});
        view->resize(800, 560);
        return view;
    }

    GovernanceItem principleFile(const std::string &name, const std::string &text) const
    {
        const fs::path file = GovernanceStore(project, GovernanceKind::principles).directory() / name;
        writeFileAtomically(file, text);
        return GovernanceStore::parse(QByteArray::fromStdString(text), file, GovernanceKind::principles, {});
    }

    static void waitForReloads(const int &ended, int wanted)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return ended >= wanted; })) << ended;
        EXPECT_EQ(ended, wanted);
    }

    // The copy the registry holds of "p1" becomes the cached one.
    void cacheCopy(long long version, const std::string &body, const std::string &authorId,
                   const GovernanceItem &item)
    {
        answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", version, body, authorId)}}));
        testing::runTask(library->refresh({item}, {}));
    }
};

TEST_F(GovernanceQuickLookTest, TheHeaderOffersTheReviewBySyncStateAndWhoseCopyItIs)
{
    struct Case {
        const char *name;
        const char *file;
        // Version and author of the registry copy fetched, if any.
        std::optional<std::pair<long long, const char *>> copy;
        const char *signedIn;
        PatternSyncState state;
        const char *title;
    };
    const Case cases[] = {
        {"never published, signed in", quickUnlinked, std::nullopt, testing::author, PatternSyncState::local,
         "Publish\u2026"},
        {"changed, own copy", quickChanged, std::pair{3LL, testing::author}, testing::author,
         PatternSyncState::modified, "Publish\u2026"},
        {"changed, someone else's copy", quickChanged, std::pair{3LL, testing::otherAuthor}, testing::author,
         PatternSyncState::modified, "Review\u2026"},
        {"changed, copy not fetched", quickChanged, std::nullopt, testing::author, PatternSyncState::modified,
         "Review\u2026"},
        {"synced", quickLinked, std::pair{3LL, testing::author}, testing::author, PatternSyncState::synced, nullptr},
        {"not checked", quickLinked, std::nullopt, testing::author, PatternSyncState::unchecked, nullptr},
        {"newer in the registry", quickLinked, std::pair{4LL, testing::author}, testing::author,
         PatternSyncState::update, "Update\u2026"},
        {"both changed", quickChanged, std::pair{4LL, testing::author}, testing::author, PatternSyncState::conflict,
         "Resolve\u2026"},
        // The account reads its sign-in once, so the rows without one come last.
        {"never published, nobody signed in", quickUnlinked, std::nullopt, nullptr, PatternSyncState::local,
         "Publish\u2026"},
        {"changed, nobody signed in", quickChanged, std::pair{3LL, testing::author}, nullptr,
         PatternSyncState::modified, "Review\u2026"},
    };
    signInAs(testing::author);
    for (const Case &test : cases) {
        library->clear();
        if (!test.signedIn)
            quorl::testing::runTask(library->account().signOut());
        ASSERT_EQ(library->account().user().has_value(), test.signedIn != nullptr) << test.name;
        const GovernanceItem item = patternFile("errors.md", test.file);
        if (test.copy)
            cacheCopy(test.copy->first, "Body.", test.copy->second, item);
        const auto view = quickLook(item);
        EXPECT_EQ(view->kindLabel().text(), QStringLiteral("Reusable pattern")) << test.name;
        ASSERT_NE(view->syncBadge(), nullptr) << test.name;
        EXPECT_EQ(view->syncBadge()->state(), test.state) << test.name;
        ASSERT_NE(view->reviewAction(), nullptr) << test.name;
        EXPECT_EQ(!view->reviewAction()->isHidden(), test.title != nullptr) << test.name;
        if (test.title) {
            EXPECT_EQ(view->reviewAction()->text(), QString::fromUtf8(test.title)) << test.name;
            // The action wears the symbol the badge shows for the state.
            EXPECT_EQ(view->reviewAction()->symbol(), view->syncBadge()->symbol()) << test.name;
        }
    }
}

TEST_F(GovernanceQuickLookTest, APrincipleShowsNoBadgeAndNoReviewWhateverItsFrontmatterHolds)
{
    const GovernanceItem item = principleFile("plain-words.md", "---\nname: Plain words\nregistryId: p1\n---\n");
    const auto view = quickLook(item);
    EXPECT_EQ(view->kindLabel().text(), QStringLiteral("Project principle"));
    EXPECT_EQ(view->syncBadge(), nullptr);
    EXPECT_EQ(view->reviewAction(), nullptr);
    EXPECT_EQ(view->previousButton().accessibleName(), QStringLiteral("Previous principle"));
    EXPECT_EQ(view->nextButton().accessibleName(), QStringLiteral("Next principle"));
    // Nothing written yet: the reading view says how to begin.
    EXPECT_EQ(view->reading().nameLabel().text(), QStringLiteral("Plain words"));
    EXPECT_FALSE(view->reading().showsBody());
    EXPECT_EQ(view->reading().emptyTitle().text(), QStringLiteral("Nothing written yet"));
    EXPECT_EQ(view->reading().emptyHint().text(), QStringLiteral("Edit opens it with its conversation."));
}

TEST_F(GovernanceQuickLookTest, TheButtonsRunThePagesActionsAndTheChevronsFollowWhatIsThere)
{
    const GovernanceItem item = patternFile("errors.md", quickUnlinked);
    struct Case {
        bool previous;
        bool next;
    };
    for (const Case test : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        int previous = 0;
        int next = 0;
        GovernanceQuickLook::Actions actions{{}, {}, {}, {}};
        if (test.previous)
            actions.previous = [&previous] { ++previous; };
        if (test.next)
            actions.next = [&next] { ++next; };
        const auto view = quickLook(item, std::move(actions));
        EXPECT_EQ(view->previousButton().isEnabled(), test.previous);
        EXPECT_EQ(view->nextButton().isEnabled(), test.next);
        EXPECT_EQ(view->previousButton().accessibleName(), QStringLiteral("Previous pattern"));
        EXPECT_EQ(view->nextButton().accessibleName(), QStringLiteral("Next pattern"));
        view->show();
        testing::mouseClick(&view->previousButton(), Qt::LeftButton);
        testing::mouseClick(&view->nextButton(), Qt::LeftButton);
        EXPECT_EQ(previous, test.previous ? 1 : 0);
        EXPECT_EQ(next, test.next ? 1 : 0);
    }

    int closed = 0;
    int edits = 0;
    const auto view = quickLook(item, {[&closed] { ++closed; }, [&edits] { ++edits; }, {}, {}});
    view->show();
    view->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    EXPECT_EQ(view->editAction().text(), QStringLiteral("Edit"));
    EXPECT_EQ(view->editAction().toolTip(), QStringLiteral("Open in a window to edit it or work on it with Claude"));
    view->editAction().click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(view->closeButton().toolTip(), QStringLiteral("Close preview"));
    view->closeButton().icon().click();
    EXPECT_EQ(closed, 1);
    testing::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closed, 2);
}

TEST_F(GovernanceQuickLookTest, RereadsOnItsProjectsFileChangesAndOnEverySave)
{
    const GovernanceItem item = patternFile("errors.md", quickUnlinked);
    const auto view = quickLook(item);
    int ended = 0;
    QObject::connect(view.get(), &GovernanceQuickLook::reloaded, [&ended] { ++ended; });

    // Nothing is read when it comes on screen; another project's change is
    // not this one's.
    view->show();
    hub.postPath(ProjectFileEvents::changedNotification, root / "elsewhere");
    EXPECT_EQ(view->reloadsStarted(), 0u);

    patternFile("errors.md", "---\nname: Errors\ndescription: How errors read now.\nmatch: Views.\n---\nBody.\n");
    hub.postPath(ProjectFileEvents::changedNotification, project);
    waitForReloads(ended, 1);
    EXPECT_EQ(view->item().summary, "How errors read now.");
    EXPECT_EQ(view->reading().summaryLabel().text(), QStringLiteral("How errors read now."));

    patternFile("errors.md", "---\nname: Errors\ndescription: Saved elsewhere.\nmatch: Views.\n---\nBody.\n");
    hub.post(governanceSavedNotification, nullptr);
    waitForReloads(ended, 2);
    EXPECT_EQ(view->item().summary, "Saved elsewhere.");
    EXPECT_EQ(view->reloadsStarted(), 2u);
}

TEST_F(GovernanceQuickLookTest, KeepsTheLastContentsWhenTheFileIsGoneOrTheLibraryCannotBeListed)
{
    const GovernanceItem item = patternFile("errors.md", quickUnlinked);
    patternFile("other.md", "---\nname: Other\nmatch: Views.\n---\nOther.\n");
    int edits = 0;
    const auto view = quickLook(item, {{}, [&edits] { ++edits; }, {}, {}});
    int ended = 0;
    QObject::connect(view.get(), &GovernanceQuickLook::reloaded, [&ended] { ++ended; });

    fs::remove(item.url);
    hub.post(governanceSavedNotification, nullptr);
    waitForReloads(ended, 1);
    EXPECT_EQ(view->item(), item);
    EXPECT_EQ(view->reading().nameLabel().text(), QStringLiteral("Errors"));
    view->editAction().click();
    EXPECT_EQ(edits, 1);
    view->openReview();
    ASSERT_NE(view->reviewSheet(), nullptr);
    ASSERT_TRUE(view->reviewSheet()->target().item);
    EXPECT_EQ(view->reviewSheet()->target().item->url, item.url);
    view->reviewSheet()->reject();

    // A library folder that is a file cannot be walked.
    const fs::path library = store.directory();
    fs::remove_all(library);
    writeFileAtomically(library, std::string("not a folder"));
    hub.postPath(ProjectFileEvents::changedNotification, project);
    waitForReloads(ended, 2);
    EXPECT_EQ(view->item(), item);
}

// The page moved on while the library was being listed: the listing ends
// without reaching the quick look, which the sanitizers would catch.
TEST_F(GovernanceQuickLookTest, AQuickLookGoneWhileItsLibraryIsListedIsLeftAlone)
{
    auto view = quickLook(patternFile("errors.md", quickUnlinked));
    auto reloading = view->reload();
    ASSERT_FALSE(reloading.isReady());
    view.reset();
    testing::runTask(std::move(reloading));
}

TEST_F(GovernanceQuickLookTest, TheWatcherRunsWhileOnScreenAndItsEventsRereadTheFile)
{
    const GovernanceItem item = patternFile("errors.md", quickUnlinked);
    const auto view = quickLook(item);
    int ended = 0;
    QObject::connect(view.get(), &GovernanceQuickLook::reloaded, [&ended] { ++ended; });
    EXPECT_EQ(view->observation(), nullptr);
    view->show();
    ASSERT_NE(view->observation(), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return view->observation()->initialWalkFinished(); }));

    patternFile("errors.md", "---\nname: Errors\ndescription: Written outside.\nmatch: Views.\n---\nBody.\n");
    ASSERT_TRUE(testing::waitUntil([&] { return clock.pendingCount() > 0; }));
    clock.advance(350ms);
    waitForReloads(ended, 1);
    EXPECT_EQ(view->item().summary, "Written outside.");

    view->hide();
    EXPECT_EQ(view->observation(), nullptr);
}

TEST_F(GovernanceQuickLookTest, ASaveInTheReviewShowsTheWrittenFileAndAnnouncesItOnce)
{
    signInAs(testing::author);
    const GovernanceItem item = patternFile("errors.md", quickUnlinked);
    const auto view = quickLook(item);
    int ended = 0;
    QObject::connect(view.get(), &GovernanceQuickLook::reloaded, [&ended] { ++ended; });
    int saves = 0;
    const NotificationHub::Subscription heard =
        hub.subscribe(governanceSavedNotification, [&saves](QObject *sender) {
            EXPECT_EQ(sender, nullptr);
            ++saves;
        });
    view->show();

    JSONValue created = patternJSON("p-new", 1, "Body.");
    created.set("description", "How errors show.");
    created.set("match", "Views.");
    answer("POST /patterns", JSONValue::makeObject({{"status", 201}, {"body", created}}));
    view->reviewAction()->click();
    QPointer<RegistryReview> sheet = view->reviewSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->target().item, item);
    testing::runTask(sheet->publish());
    EXPECT_EQ(view->item().registryID, "p-new");
    // The registry records the publication through the shared updates,
    // which announce it too; the quick look's own announcement follows.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(view->reloadsStarted(), 2u);
    waitForReloads(ended, 2);
    EXPECT_EQ(view->item().registryID, "p-new");
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet; }));
    EXPECT_EQ(view->reviewSheet(), nullptr);
}

} // namespace
} // namespace quorl
