#include "app/conversations/conversation_runtime.h"
#include "core/files/file_access.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "pick_up_fixture.h"
#include "record/operations/conversation_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/types/role_conversation.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

const std::string nowParagraph =
    ".\n\nFreshness check: have the scopes this plan touches changed on main since its plan was signed off? Reread "
    "the plan against main. If it still fits, call freshness_check with plan_changed false and a one-line summary. "
    "If it no longer fits, change it with re_plan, then call freshness_check with plan_changed true.\n\nYour "
    "freshness_check releases the stories: Quorl then starts them itself, in plan order, as capacity allows. You do "
    "not start them, and neither does the project manager. From then on you coordinate: answer the questions the "
    "stories route to you, and re-plan when the plan stops fitting.";

class PickUpFlowTest : public PickUpTest {
protected:
    PickedUp pickUpEpic(const Epic &epic) { return runTask(engine().pickUpEpic(epic.id)); }
    PickedUp pickUpStory(const Item &story) { return runTask(engine().pickUpStory(story.id)); }
    std::string refusalOf(const Item &story)
    {
        return failureOf([&] { pickUpStory(story); });
    }
    void touches(const Item &story, const std::string &pattern, std::optional<std::string> name = std::nullopt)
    {
        const Scope scope = runTask(store().insert(scopeRecord(name.value_or("Checkout " + pattern))));
        runTask(store().insert(ScopePath(scope.id, pattern)));
        runTask(store().insert(ItemScope(story.id, scope.id)));
    }
    void unreadable(const std::string &name, const std::string &why)
    {
        library->patterns.unreadable.push_back({GovernanceKind::patterns, project / ".quorl/patterns" / name, why});
    }
    std::vector<std::string> coordinatorNotices(const QUuid &coordinator) const
    {
        std::vector<std::string> notices;
        for (const std::string &text : turns(coordinator))
            if (holds(text, "kind=\"unreadable\""))
                notices.push_back(text);
        return notices;
    }
    std::vector<RoleConversation> openRows(ConversationRole role)
    {
        std::vector<RoleConversation> rows = runTask(store().list<RoleConversation>());
        std::erase_if(rows, [&](const RoleConversation &row) { return row.role != role || row.closedAt; });
        return rows;
    }
};

TEST_F(PickUpFlowTest, AnEpicGetsItsBranchFromMainAndACoordinatorToldWhatToDoFirst)
{
    openEngine();
    const Epic epic = startedEpic("Add login screen");
    const PickedUp picked = pickUpEpic(epic);

    const std::string slug = titleSlug("Add login screen", epic.id);
    EXPECT_EQ(picked.environment.branch, "epic/" + slug);
    EXPECT_EQ(picked.environment.path, (project.parent_path() / ("project-epic-" + slug)).string());
    EXPECT_EQ(picked.environment.inUseByKind, EnvironmentUserKind::epic);
    EXPECT_EQ(git(project, {"merge-base", "--is-ancestor", "main", "epic/" + slug}), "");
    const Epic stored = *runTask(store().fetch<Epic>(epic.id));
    EXPECT_TRUE(stored.pickedUpAt);
    EXPECT_EQ(stored.environmentID, picked.environment.id);
    EXPECT_EQ(stored.coordinatorConversationID, picked.conversation->id());
    EXPECT_EQ(picked.conversation->record().project, project.string());
    EXPECT_EQ(runTask(engine().coordinatorRuntime(stored)), picked.conversation);

    const std::vector<std::string> sent = sentTurns(picked.conversation->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "## The plan it came from"));
    EXPECT_TRUE(holds(sent[0], "## Now\n\nQuorl picked up \u2018Add login screen\u2019. Its branch is epic/" + slug
                                 + ", checked out at " + picked.environment.path + nowParagraph));
    EXPECT_TRUE(holds(sent[0], "You are the coordinator of one epic."));

    EXPECT_EQ(failureOf([&] { pickUpEpic(epic); }), "\u2018Add login screen\u2019 is already picked up.");
    Epic waiting = epicRecord("Later");
    waiting = runTask(store().insert(std::move(waiting)));
    EXPECT_EQ(failureOf([&] { pickUpEpic(waiting); }), "\u2018Later\u2019's build has not started.");
}

TEST_F(PickUpFlowTest, AnEpicWhosePickUpFailedAfterItsBranchIsPickedUpOnTheSameBranchNextTime)
{
    openEngine();
    const Epic epic = startedEpic("Payments");
    runSQL("CREATE TRIGGER refuse_epic BEFORE UPDATE OF picked_up_at ON epics "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the pick-up.'); END;");
    EXPECT_ANY_THROW(pickUpEpic(epic));
    EXPECT_TRUE(liveEnvironments().empty());
    const std::string branch = "epic/" + titleSlug("Payments", epic.id);
    const std::string commit = git(project, {"rev-parse", branch});

    runSQL("DROP TRIGGER refuse_epic;");
    const PickedUp picked = pickUpEpic(epic);
    EXPECT_EQ(picked.environment.branch, branch);
    EXPECT_EQ(git(picked.environment.path, {"rev-parse", "HEAD"}), commit);
    EXPECT_EQ(liveEnvironments().size(), 1u);
}

TEST_F(PickUpFlowTest, AStoryIsRefusedUntilItCanStartAndNothingIsMade)
{
    openEngine();
    const Epic unpicked = startedEpic("Accounts");
    Item idea = itemRecord("An idea");
    idea = runTask(store().insert(std::move(idea)));
    Item taken = story("Taken");
    taken.developerConversationID = runTask(store().insert(conversationRecord())).id;
    taken = runTask(store().update(taken));

    EXPECT_EQ(refusalOf(idea), "\u2018An idea\u2019 is not a story yet.");
    EXPECT_EQ(refusalOf(story("Of an epic", unpicked.id)),
              "\u2018Accounts\u2019 has not been picked up; its stories start from its branch.");
    EXPECT_EQ(refusalOf(taken), "\u2018Taken\u2019 is already picked up.");
    EXPECT_EQ(failureOf([&] { runTask(engine().pickUpStory(fixedID("5"))); }),
              "The record has no item 00000005-0000-4000-8000-000000000000.");
    EXPECT_TRUE(environments().empty());
}

TEST_F(PickUpFlowTest, AStoryOfAnEpicStartsFromItsBranchWithEverythingItsDeveloperReads)
{
    openEngine();
    const Epic epic = startedEpic("Accounts");
    const PickedUp coordinator = pickUpEpic(epic);
    const Item signIn = story("Sign in with email!", epic.id);
    touches(signIn, "src/login/**");
    library->patterns.items.push_back(
        {.url = project / ".quorl/patterns/forms.md",
         .kind = GovernanceKind::patterns,
         .source = QByteArray("Validate every field."),
         .name = "forms",
         .globs = {"src/**"}});
    unreadable("broken.md", "its front matter is not YAML");

    const PickedUp picked = pickUpStory(signIn);

    const std::string slug = titleSlug(signIn.title, signIn.id);
    EXPECT_EQ(picked.environment.branch, "story/" + slug);
    EXPECT_EQ(git(project, {"merge-base", "story/" + slug, *coordinator.environment.branch}),
              git(project, {"rev-parse", *coordinator.environment.branch}));
    EXPECT_EQ(picked.conversation->record().project, picked.environment.path);
    const Item stored = *runTask(store().fetch<Item>(signIn.id));
    EXPECT_EQ(stored.developerConversationID, picked.conversation->id());
    EXPECT_EQ(stored.environmentID, picked.environment.id);
    const std::vector<StageCompletion> completions =
        runTask(store().perform([&](StoreSession &session) { return completionsOf(session, StageSubject::story(signIn.id), false); }));
    EXPECT_EQ(completions.size(), 2u);
    const std::vector<Event> events = runTask(store().perform([&](StoreSession &session) { return eventsFor(session, signIn.id); }));
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event &event) {
        return event.detail == "Build started with no test set.";
    }));

    const std::vector<std::string> sent = sentTurns(picked.conversation->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "## Your environment\n\n- index 2: derive ports"));
    EXPECT_TRUE(holds(sent[0], "- branch story/" + slug + ", from " + *coordinator.environment.branch));
    EXPECT_TRUE(holds(sent[0], "- the project declares no setup command"));
    EXPECT_TRUE(holds(sent[0], "<plan>"));
    EXPECT_TRUE(holds(sent[0], "Validate every field."));
    EXPECT_TRUE(holds(sent[0], "You are the developer of one story."));
    ASSERT_TRUE(waitUntil([&] { return coordinatorNotices(coordinator.conversation->id()).size() == 1; }));
    const std::string notice = coordinatorNotices(coordinator.conversation->id())[0];
    EXPECT_TRUE(holds(notice, "Quorl cannot read a file among the patterns and principles:\n\n- .quorl/patterns/"
                                "broken.md: its front matter is not YAML\n\n\u2018Sign in with email!\u2019 started "
                                "anyway, handed the file as it stands."))
        << notice;
    EXPECT_TRUE(holds(notice, "match it to the work, so every story gets it. Have it mended."));

    // The same file again is not news; two new ones are told together.
    unreadable("worse.md", "it is empty");
    unreadable("worst.md", "it is a folder");
    pickUpStory(story("Sign out", epic.id));
    pickUpStory(story("Reset password", epic.id));
    ASSERT_TRUE(waitUntil([&] { return coordinatorNotices(coordinator.conversation->id()).size() == 2; }));
    const std::string second = coordinatorNotices(coordinator.conversation->id())[1];
    EXPECT_TRUE(holds(second, "Quorl cannot read 2 files among"));
    EXPECT_FALSE(holds(second, "broken.md"));
    EXPECT_TRUE(holds(second, "handed each file as it stands"));
    EXPECT_TRUE(holds(second, "match them to the work, so every story gets them."));
    EXPECT_EQ(coordinatorNotices(coordinator.conversation->id()).size(), 2u);
}

TEST_F(PickUpFlowTest, AStoryWithoutAnEpicStartsFromTheDefaultBranch)
{
    openEngine();
    const PickedUp picked = pickUpStory(story("Fix typo"));
    const std::vector<std::string> sent = sentTurns(picked.conversation->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "from main; merge into main with merge"));
    EXPECT_FALSE(holds(sent[0], "<plan>"));
}

TEST_F(PickUpFlowTest, TwoPickUpsOfOneStoryStartedTogetherMakeOneEnvironmentAndOneDeveloper)
{
    openEngine();
    const Item item = story("Search");
    auto first = engine().pickUpStory(item.id);
    auto second = engine().pickUpStory(item.id);
    const PickedUp picked = runTask(std::move(first));
    EXPECT_EQ(failureOf([&] { runTask(std::move(second)); }), "\u2018Search\u2019 is already picked up.");
    EXPECT_EQ(liveEnvironments().size(), 1u);
    EXPECT_EQ(openRows(ConversationRole::developer).size(), 1u);
    EXPECT_EQ(runTask(store().fetch<Item>(item.id))->developerConversationID, picked.conversation->id());
}

TEST_F(PickUpFlowTest, AStoryPickUpThatFailsLateTakesBackItsEnvironmentAndConversation)
{
    openEngine();
    const Item item = story("Export");
    runSQL("CREATE TRIGGER refuse_story BEFORE UPDATE OF developer_conversation_id ON items "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the pick-up.'); END;");
    EXPECT_ANY_THROW(pickUpStory(item));

    const std::vector<Environment> all = environments();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].status, EnvironmentStatus::removed);
    EXPECT_FALSE(fs::exists(all[0].path));
    EXPECT_TRUE(openRows(ConversationRole::developer).empty());
    EXPECT_EQ(runTask(store().fetch<Item>(item.id))->developerConversationID, std::nullopt);

    runSQL("DROP TRIGGER refuse_story;");
    const PickedUp picked = pickUpStory(item);
    EXPECT_EQ(picked.environment.index, 1);
    EXPECT_EQ(liveEnvironments().size(), 1u);
}

// A record that refuses the pick-up and then the environment's removal
// keeps the environment up, holding its index with nobody in it; the
// failure says so, and the story can be picked up again once the record
// takes writes.
TEST_F(PickUpFlowTest, APickUpWhoseEnvironmentCannotBeMarkedRemovedSaysSoAfterItsOwnFailure)
{
    openEngine();
    const Item item = story("Export");
    const Epic epic = startedEpic("Payments");
    runSQL("CREATE TRIGGER refuse_story BEFORE UPDATE OF developer_conversation_id ON items "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the pick-up.'); END;");
    runSQL("CREATE TRIGGER refuse_epic BEFORE UPDATE OF picked_up_at ON epics "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the pick-up.'); END;");
    runSQL("CREATE TRIGGER refuse_removal BEFORE UPDATE OF status ON environments WHEN NEW.status = 'removed' "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the removal.'); END;");
    struct Case {
        std::string work;
        std::function<void()> pickUp;
        std::string index;
    };
    const std::vector<Case> cases = {
        {"story", [&] { pickUpStory(item); }, "1"},
        {"epic", [&] { pickUpEpic(epic); }, "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.pickUp), "Record write failed: The record refused the pick-up. Marking environment "
                                           + c.index
                                           + " removed failed too: Record write failed: The record refused the "
                                             "removal.")
            << c.work;
    EXPECT_TRUE(openRows(ConversationRole::developer).empty());

    runSQL("DROP TRIGGER refuse_story;");
    runSQL("DROP TRIGGER refuse_removal;");
    const PickedUp picked = pickUpStory(item);
    EXPECT_EQ(runTask(store().fetch<Item>(item.id))->developerConversationID, picked.conversation->id());
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

class StoryStepsTest : public PickUpFlowTest {
protected:
    std::vector<Stage> completed(const QUuid &story)
    {
        std::vector<Stage> stages;
        for (const StageCompletion &completion : runTask(store().perform(
                 [story](StoreSession &session) { return completionsOf(session, StageSubject::story(story), false); })))
            stages.push_back(completion.stage);
        return stages;
    }
    long warnings(const QUuid &story)
    {
        const std::vector<Event> events =
            runTask(store().perform([story](StoreSession &session) { return eventsFor(session, story); }));
        return std::count_if(events.begin(), events.end(), [](const Event &event) {
            return event.detail == "Build started with no test set.";
        });
    }
};

TEST_F(StoryStepsTest, TheDraftCompletesAndSubtasksOnlyWhenThereAreNoneWithTheNoTestWarningOnce)
{
    openEngine();
    const Item planned = story("With subtasks");
    runTask(store().insert(subtaskRecord(planned.id, 1, "Write the form")));
    runTask(engine().completeDraft(planned.id));
    EXPECT_EQ(completed(planned.id), std::vector<Stage>{Stage::story(StoryStage::draft)});
    EXPECT_EQ(warnings(planned.id), 0);

    const Item bare = story("Without subtasks");
    runTask(engine().completeDraft(bare.id));
    runTask(engine().completeDraft(bare.id));
    runTask(engine().warnBuildStarted(bare.id));
    EXPECT_EQ(completed(bare.id),
              (std::vector<Stage>{Stage::story(StoryStage::draft), Stage::story(StoryStage::subtasks)}));
    EXPECT_EQ(warnings(bare.id), 1);
}

TEST_F(StoryStepsTest, AnApprovedShowWhoseCommitMovedIsWarnedOfOnce)
{
    openEngine();
    const Item item = story("Checkout");
    const Surface surface = runTask(store().insert(surfaceRecord("Web")));
    const RoleConversation developer = runTask(store().insert(conversationRecord()));
    Show show = showRecord(item.id, surface.id, developer.id, "The basket total");
    show.commitSHA = "1111111aaaa";
    show.verdict = ShowVerdict::approved;
    show.verdictAt = clock.now();
    runTask(store().insert(std::move(show)));
    const auto moved = [&] {
        const std::vector<Event> events =
            runTask(store().perform([id = item.id](StoreSession &session) { return eventsFor(session, id); }));
        return std::count_if(events.begin(), events.end(),
                             [](const Event &event) { return event.kind == EventKind::warning; });
    };

    runTask(engine().warnApprovedShowMoved(item.id, "1111111aaaa"));
    EXPECT_EQ(moved(), 0);
    runTask(engine().warnApprovedShowMoved(item.id, "2222222bbbb"));
    runTask(engine().warnApprovedShowMoved(item.id, "2222222bbbb"));
    EXPECT_EQ(moved(), 1);
}

TEST_F(StoryStepsTest, TheCoordinatorIsTheNewestOpenOneAndTouchedPathsKeepTheirOrder)
{
    Epic epic = epicRecord("Accounts");
    const ConversationAbout about{ConversationAboutKind::epic, fixedID("e1")};
    const Conversation older = member(ConversationRole::coordinator, about);
    const Conversation newer = member(ConversationRole::coordinator, about);
    const Conversation closed = member(ConversationRole::coordinator, about);
    openEngine();
    Epic stored = add(epic, "e1");
    row(older);
    row(newer);
    row(closed);
    runTask(store().perform([id = closed.id](StoreSession &session) { closeConversation(session, id); }));
    EXPECT_EQ(runTask(engine().coordinatorRuntime(stored)), runtime(newer));
    EXPECT_EQ(runTask(engine().coordinatorRuntime(epicRecord("Other"))), nullptr);

    const Item item = story("Touching");
    // Scopes by name, each scope's paths kept, duplicates included.
    touches(item, "src/b/**", "Basket");
    touches(item, "src/a/**", "Account");
    touches(item, "src/b/**", "Checkout");
    EXPECT_EQ(runTask(engine().touchedPaths(item.id)),
              (std::vector<std::string>{"src/a/**", "src/b/**", "src/b/**"}));
}

} // namespace
} // namespace quorl::testing
