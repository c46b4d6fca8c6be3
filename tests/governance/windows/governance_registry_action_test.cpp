#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "governance/governance_document.h"
#include "governance/windows/governance_detail.h"
#include "governance/windows/governance_window_view.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_library_fixture.h"
#include "registry/registry_review_target.h"
#include "registry/views/registry_review.h"
#include "registry/views/registry_sync_badge.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

TEST(GovernanceRegistryActionTest, TheSyncStateChoosesTheTitleAndSymbol)
{
    struct Case {
        PatternSyncState state;
        bool mine;
        std::optional<std::pair<QString, QString>> action;
    };
    const Case cases[] = {
        {PatternSyncState::local, false, {{u"Publish…"_s, u"arrow.up.circle"_s}}},
        {PatternSyncState::modified, true, {{u"Publish…"_s, u"arrow.up.circle.fill"_s}}},
        {PatternSyncState::modified, false, {{u"Review…"_s, u"arrow.up.circle.fill"_s}}},
        {PatternSyncState::update, false, {{u"Update…"_s, u"arrow.down.circle.fill"_s}}},
        {PatternSyncState::conflict, true, {{u"Resolve…"_s, u"arrow.up.arrow.down.circle.fill"_s}}},
        {PatternSyncState::synced, true, std::nullopt},
        {PatternSyncState::unchecked, false, std::nullopt},
    };
    for (const Case &row : cases) {
        const std::optional<GovernanceRegistryAction> action = governanceRegistryAction(row.state, row.mine);
        ASSERT_EQ(action.has_value(), row.action.has_value()) << static_cast<int>(row.state);
        if (!action)
            continue;
        EXPECT_EQ(action->title, row.action->first);
        EXPECT_EQ(action->symbol, row.action->second);
    }
}

class GovernanceRegistryWindowTest : public testing::RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(project);
        root = app.makeRoot(false);
    }

    std::unique_ptr<GovernanceWindowView> window(const fs::path &file)
    {
        GovernanceDetail::Services services(hub);
        services.registry = library.get();
        auto made = std::make_unique<GovernanceWindowView>(
            *root, GovernanceWindowTarget{project, GovernanceKind::patterns, file}, std::move(services));
        made->resize(1100, 700);
        made->show();
        EXPECT_TRUE(testing::waitUntil([&] { return made->loaded(); }));
        QApplication::processEvents();
        return made;
    }

    testing::AppModelFixture app;
    std::unique_ptr<AppModel> root;
};

TEST_F(GovernanceRegistryWindowTest, ALocalPatternOffersPublishingWhichSavesFirstAndOpensTheReview)
{
    const GovernanceItem file = patternFile("errors.md", "---\nname: Errors\nmatch: Handlers\n---\nSay why.\n");
    auto shown = window(file.url);
    GovernanceDetail &detail = *shown->detail();
    auto *badge = shown->findChild<RegistrySyncBadge *>(u"syncBadge"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->state(), PatternSyncState::local);
    WorkspaceGlassAction *action = detail.registryAction();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isVisible());
    EXPECT_EQ(action->text(), u"Publish…"_s);
    EXPECT_EQ(action->symbol(), u"arrow.up.circle"_s);
    EXPECT_EQ(action->toolTip(), u"Review against the registry copy before anything changes"_s);

    GovernanceDocument &doc = detail.document();
    quorl::testing::runTask(doc.lock(true));
    EXPECT_FALSE(action->isEnabled());
    quorl::testing::runTask(doc.lock(false));
    EXPECT_TRUE(action->isEnabled());

    GovernanceDraft draft = doc.draft();
    draft.content = "Say why, and what to do next.";
    doc.setDraft(draft);
    ASSERT_TRUE(doc.isDirty());
    testing::mouseClick(action, Qt::LeftButton);
    EXPECT_FALSE(doc.isDirty());
    EXPECT_EQ(store.list().items.front().content, "Say why, and what to do next.");
    ASSERT_NE(detail.review(), nullptr);
    auto *review = qobject_cast<RegistryReview *>(detail.review());
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->target().item);
    EXPECT_EQ(review->target().item->url, file.url);
    EXPECT_FALSE(review->target().remoteID);
    review->close();
}

TEST_F(GovernanceRegistryWindowTest, TheMoreMenuOpensTheReviewOfALinkedPatternOnly)
{
    const GovernanceItem local = patternFile("local.md", "---\nname: Local\nmatch: Handlers\n---\nMine.\n");
    const GovernanceItem linked =
        patternFile("linked.md", "---\nname: Linked\nregistryId: reg-1\nmatch: Handlers\n---\nShared.\n");
    auto unlinked = window(local.url);
    QMenu &localMenu = unlinked->detail()->moreMenu();
    QMetaObject::invokeMethod(&localMenu, "aboutToShow");
    EXPECT_EQ(localMenu.findChild<QAction *>(u"registryCopy"_s), nullptr);

    auto shown = window(linked.url);
    QMenu &menu = shown->detail()->moreMenu();
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    QAction *registryCopy = nullptr;
    for (QAction *action : menu.actions())
        if (action->objectName() == u"registryCopy"_s)
            registryCopy = action;
    ASSERT_NE(registryCopy, nullptr);
    EXPECT_EQ(registryCopy->text(), u"Registry copy…"_s);
    registryCopy->trigger();
    auto *review = qobject_cast<RegistryReview *>(shown->detail()->review());
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->target().item);
    EXPECT_EQ(review->target().item->registryID, "reg-1");
    review->close();
}

TEST_F(GovernanceRegistryWindowTest, TheHeaderNamesTheRegistryCopysAuthorAndItsFailure)
{
    struct Case {
        const char *name;
        long long registryVersion;
        std::string authorId;
        bool signedIn;
        QString author;
        QString readOnly;
    };
    const Case cases[] = {
        {"same", 2, testing::author, true, u"Yours"_s, QString()},
        {"newer", 3, testing::author, true, u"Yours · registry v3"_s, QString()},
        {"theirs", 2, testing::otherAuthor, true, u"By Ann"_s,
         u"Another author's pattern: read-only here. Copy it as a new pattern to make your own."_s},
        {"nobody", 3, testing::author, false, u"By Ann · registry v3"_s,
         u"Sign in as the author to change this pattern, or copy it as a new pattern."_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::string id = std::string("reg-") + test.name;
        const GovernanceItem file = patternFile(std::string(test.name) + ".md",
                                                "---\nname: Errors\nregistryId: " + id +
                                                    "\nversion: 2\nmatch: Handlers\n---\nSay why.\n");
        answer("GET /patterns/" + id,
               JSONValue::makeObject({{"body", patternJSON(id, test.registryVersion, "Say why.", test.authorId)}}));
        library->clear();
        if (test.signedIn)
            signInAs(testing::author);
        else
            quorl::testing::runTask(library->account().signOut());
        auto shown = window(file.url);
        ASSERT_TRUE(testing::waitUntil([&] { return library->remote().contains(id); }));
        QApplication::processEvents();
        auto *author = shown->findChild<QLabel *>(u"author"_s);
        ASSERT_TRUE(author->isVisible());
        EXPECT_EQ(author->text(), test.author);
        auto *readOnly = shown->findChild<QLabel *>(u"readOnly"_s);
        EXPECT_EQ(readOnly->isVisible(), !test.readOnly.isEmpty());
        if (!test.readOnly.isEmpty()) {
            EXPECT_EQ(readOnly->text(), test.readOnly);
        }
        EXPECT_FALSE(shown->findChild<QLabel *>(u"registryFailure"_s)->isVisible());
    }

    // A copy the registry will not give shows its failure and no author.
    const GovernanceItem broken =
        patternFile("broken.md", "---\nname: Broken\nregistryId: reg-broken\nmatch: Handlers\n---\nSay why.\n");
    answer("GET /patterns/reg-broken", JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}}));
    auto shown = window(broken.url);
    ASSERT_TRUE(testing::waitUntil([&] { return library->failures().contains("reg-broken"); }));
    QApplication::processEvents();
    auto *failure = shown->findChild<QLabel *>(u"registryFailure"_s);
    ASSERT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text().toStdString(), library->failures().at("reg-broken"));
    EXPECT_FALSE(shown->findChild<QLabel *>(u"author"_s)->isVisible());
}

TEST_F(GovernanceRegistryWindowTest, APrincipleHasNoRegistryHeader)
{
    writeFileAtomically(project / "docs/clarity.md", "---\nname: Clarity\nmatch: Everything\n---\nSay it once.\n");
    GovernanceDetail::Services services(hub);
    services.registry = library.get();
    GovernanceWindowView shown(*root, GovernanceWindowTarget{project, GovernanceKind::principles, project / "docs/clarity.md"},
                               std::move(services));
    shown.show();
    ASSERT_TRUE(testing::waitUntil([&] { return shown.loaded(); }));
    ASSERT_NE(shown.detail(), nullptr);
    EXPECT_EQ(shown.detail()->registryAction(), nullptr);
    EXPECT_EQ(shown.findChild<RegistrySyncBadge *>(), nullptr);
}

} // namespace
} // namespace quorl
