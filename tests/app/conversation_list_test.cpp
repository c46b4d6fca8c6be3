#include "app/conversations/conversation_navigation.h"
#include "app/conversations/conversation_runtime.h"
#include "app_model_fixture.h"
#include "core/conversations/conversation_repository.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ConversationList : public ::testing::Test, protected testing::AppModelFixture {
protected:
    std::optional<Conversation> stored(const QUuid &id)
    {
        for (const Conversation &record : ConversationRepository(state / "quorl.sqlite").all())
            if (record.id == id)
                return record;
        return std::nullopt;
    }

    // Every later save of the conversation list fails with the database's
    // own sentence, as a full disk would.
    void refuseSaves()
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((state / "quorl.sqlite").c_str(), &db), SQLITE_OK);
        const char *refuse = "CREATE TRIGGER refuse_insert BEFORE INSERT ON conversations "
                             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                             "CREATE TRIGGER refuse_update BEFORE UPDATE ON conversations "
                             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
        EXPECT_EQ(sqlite3_exec(db, refuse, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    static std::shared_ptr<ConversationRuntime> runtime(AppModel &root, const QUuid &id) { return root.runtime(id); }
};

TEST_F(ConversationList, ActivityIsSavedOnceASecondAfterTheFirstUnsavedDate)
{
    const Conversation saved = saveConversation(makeProject("site").string(), "Plan");
    auto root = makeRoot(false);
    const auto conversation = runtime(*root, saved.id);
    ASSERT_TRUE(conversation);
    const std::size_t timers = clock.pendingCount();
    const Date first = clock.now() + 1min;

    root->noteActivity(*conversation, first, false);
    EXPECT_EQ(clock.pendingCount(), timers + 1);
    clock.advance(600ms);
    // Later activity rides the pending save; an earlier date changes nothing.
    root->noteActivity(*conversation, first + 2s, false);
    root->noteActivity(*conversation, first, false);
    EXPECT_EQ(clock.pendingCount(), timers + 1);
    EXPECT_EQ(conversation->record().lastActivity, first + 2s);
    EXPECT_EQ(stored(saved.id)->lastActivity, std::nullopt);
    clock.advance(400ms);
    EXPECT_EQ(stored(saved.id)->lastActivity, first + 2s);
    EXPECT_EQ(clock.pendingCount(), timers);

    // An earlier date with the flag still completes a pending save at once.
    root->noteActivity(*conversation, first + 5s, false);
    root->noteActivity(*conversation, first, true);
    EXPECT_EQ(stored(saved.id)->lastActivity, first + 5s);
    EXPECT_EQ(clock.pendingCount(), timers);
    root->noteActivity(*conversation, first + 9s, true);
    EXPECT_EQ(stored(saved.id)->lastActivity, first + 9s);
    EXPECT_EQ(conversation->activitySaveError(), std::nullopt);
}

TEST_F(ConversationList, RenamingTrimsTheNameAndAFailedSaveRestoresTheOldTitle)
{
    const Conversation saved = saveConversation(makeProject("site").string(), "Plan");
    auto root = makeRoot(false);
    const auto conversation = runtime(*root, saved.id);
    ASSERT_TRUE(conversation);

    root->rename(*conversation, " \n\u00a0Release notes\u2028 \t");
    EXPECT_EQ(conversation->record().title, "Release notes");
    EXPECT_EQ(stored(saved.id)->title, "Release notes");
    EXPECT_EQ(root->issue(), std::nullopt);

    root->rename(*conversation, " \n ");
    EXPECT_EQ(root->issue(), "Give the conversation a name.");
    EXPECT_EQ(conversation->record().title, "Release notes");

    refuseSaves();
    root->rename(*conversation, "Lost name");
    EXPECT_EQ(root->issue(), "Name could not be saved: database or disk is full");
    EXPECT_EQ(conversation->record().title, "Release notes");
    EXPECT_EQ(stored(saved.id)->title, "Release notes");
}

TEST_F(ConversationList, PinningTogglesTheFlagAndAFailedSaveRestoresItAsItWas)
{
    const Conversation saved = saveConversation(makeProject("site").string(), "Plan");
    const Conversation other = saveConversation(makeProject("site").string(), "Other");
    auto root = makeRoot(false);
    const auto first = runtime(*root, saved.id);
    const auto second = runtime(*root, other.id);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->record().pinned, std::nullopt);

    root->togglePin(*first);
    EXPECT_EQ(stored(saved.id)->pinned, true);
    root->togglePin(*first);
    EXPECT_EQ(stored(saved.id)->pinned, false);
    EXPECT_EQ(root->issue(), std::nullopt);

    refuseSaves();
    root->togglePin(*first);
    EXPECT_EQ(first->record().pinned, false);
    root->togglePin(*second);
    EXPECT_EQ(second->record().pinned, std::nullopt);
    ASSERT_TRUE(root->issue());
    EXPECT_TRUE(root->issue()->starts_with("Pin could not be saved: ")) << *root->issue();
}

TEST_F(ConversationList, WithoutStorageRenameAndPinSayStorageIsUnavailable)
{
    // A folder where the list's file belongs: nothing can open it.
    std::filesystem::create_directories(state / "quorl.sqlite");
    auto root = makeRoot(false);
    ConversationRuntime conversation(Conversation::create(Provider::claude, "/p", clock.now()), clock);
    root->rename(conversation, "Named");
    EXPECT_EQ(root->issue(), "Name could not be saved: Native conversation storage is unavailable.");
    EXPECT_EQ(conversation.record().title, "New conversation");
    root->togglePin(conversation);
    EXPECT_EQ(root->issue(), "Pin could not be saved: Native conversation storage is unavailable.");
    EXPECT_EQ(conversation.record().pinned, std::nullopt);
}

TEST_F(ConversationList, TheProjectNameWithoutARecentEntryIsTheFolderNameElseQuorl)
{
    auto root = makeRoot(false);
    EXPECT_EQ(root->projectName(), "Quorl");
    const fs::path project = makeProject("Shop front");
    AppModel *session = root->openSession(fs::path(project.string() + "/"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->projectName(), "Shop front");
}

class ConversationFilters : public ::testing::Test, protected testing::AppModelFixture {
protected:
    ConversationFilters() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~ConversationFilters() override { QLocale::setDefault(QLocale::c()); }

    std::shared_ptr<ConversationRuntime> make(const std::string &title, Provider provider = Provider::claude,
                                              const std::string &project = "/home/me/Shop")
    {
        Conversation record = Conversation::create(provider, project, clock.now());
        record.title = title;
        return std::make_shared<ConversationRuntime>(record, clock);
    }
};

TEST_F(ConversationFilters, WorkingIsTheGlowAndAttentionIsAnythingThatWaitsOnThePerson)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> state;
        bool working;
        bool attention;
    };
    Approval approval;
    approval.id = QUuid::createUuid();
    Approval held = approval;
    held.heldBy = "coordinator";
    const Case cases[] = {
        {"idle", [](ConversationRuntime &) {}, false, false},
        {"a running turn", [](ConversationRuntime &r) { r.setTurnID("turn-1"); }, true, false},
        {"a running command",
         [](ConversationRuntime &r) {
             r.setTurnID("turn-1");
             r.setActiveCommands({"make"});
         },
         true, false},
        {"background tasks",
         [](ConversationRuntime &r) {
             ClaudeActivity activity;
             activity.loopState = "idle";
             activity.reportedForeground = false;
             activity.tasks = {{"task-1", "Watching tests"}};
             r.setClaudeActivity(activity);
         },
         true, false},
        {"an approval", [approval](ConversationRuntime &r) { r.setApprovals({approval}); }, false, true},
        {"an approval another role holds", [held](ConversationRuntime &r) { r.setApprovals({held}); }, false, true},
        {"requires action",
         [](ConversationRuntime &r) {
             ClaudeActivity activity;
             activity.loopState = "requires_action";
             r.setClaudeActivity(activity);
         },
         false, true},
        {"an error", [](ConversationRuntime &r) { r.setError("Provider connection closed."); }, false, true},
        {"an unread reply", [](ConversationRuntime &r) { r.setNeedsAttention(true); }, false, true},
    };
    for (const Case &c : cases) {
        const auto runtime = make("Plan");
        c.state(*runtime);
        EXPECT_TRUE(includes(ConversationListFilter::all, *runtime)) << c.name;
        EXPECT_EQ(includes(ConversationListFilter::working, *runtime), c.working) << c.name;
        EXPECT_EQ(includes(ConversationListFilter::attention, *runtime), c.attention) << c.name;
    }
}

TEST_F(ConversationFilters, TheQueryIsContainedAsTypedInTitleProjectProviderOrModel)
{
    const auto claude = make("Fix the login flow");
    const auto codex = make("Überprüfung der Kasse", Provider::codex, "/srv/café");
    codex->setModel("gpt-5-codex");
    const auto spaced = make("Tidy", Provider::claude, "/srv/Shop");
    struct Case {
        std::string query;
        bool claude;
        bool codex;
        bool spaced;
    };
    const Case cases[] = {
        {"", true, true, true},
        {"LOGIN", true, false, false},
        {"claude", true, false, true},
        {"CODEX", false, true, false},
        {"ÜBERPRÜFUNG", false, true, false},
        {"uberprufung", false, false, false},
        {"cafe", false, false, false},
        {"café", false, true, false},
        {"gpt-5", false, true, false},
        {"/home/me/", true, false, false},
        // Never trimmed: a space is looked for as a space.
        {" ", true, true, false},
        {" login", true, false, false},
    };
    ConversationNavigationState navigation;
    for (const Case &c : cases) {
        navigation.setQuery(c.query);
        EXPECT_EQ(navigation.matches(*claude), c.claude) << c.query;
        EXPECT_EQ(navigation.matches(*codex), c.codex) << c.query;
        EXPECT_EQ(navigation.matches(*spaced), c.spaced) << c.query;
    }
    navigation.setQuery("login");
    navigation.setFilter(ConversationListFilter::working);
    EXPECT_FALSE(navigation.matches(*claude));
    claude->setTurnID("turn-1");
    EXPECT_TRUE(navigation.matches(*claude));
}

TEST_F(ConversationFilters, ANewNavigationStateListsEverythingAndFiltersReadOnlyTheirTitles)
{
    ConversationNavigationState navigation;
    EXPECT_EQ(navigation.query(), "");
    EXPECT_FALSE(navigation.allProjects());
    EXPECT_EQ(navigation.filter(), ConversationListFilter::all);
    std::vector<std::string> titles;
    for (const ConversationListFilter filter : allConversationListFilters()) {
        titles.emplace_back(rawValue(filter));
        EXPECT_EQ(conversationListFilterFromRawValue(rawValue(filter)), filter);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"All states", "Working", "Needs attention"}));
    EXPECT_EQ(conversationListFilterFromRawValue("working"), std::nullopt);
}

} // namespace
} // namespace quorl
