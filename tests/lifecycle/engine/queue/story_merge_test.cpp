#include "core/files/file_access.h"
#include "environment_closing_fixture.h"
#include "git_in_folder.h"
#include "lifecycle/engine/queue/merge_outcome.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class StoryMergeTest : public EnvironmentClosingTest {
protected:
    // A commit of the file in the folder; its full id.
    std::string commit(const fs::path &folder, const std::string &file, const std::string &text)
    {
        writeFileAtomically(folder / file, text);
        git(folder, {"add", file});
        git(folder, {"commit", "-q", "-m", "Change " + file});
        return git(folder, {"rev-parse", "HEAD"});
    }
    // The epic's own worktree on its branch from main, as its pick-up left it.
    Environment pickedUp(Epic &epic)
    {
        Environment made = create("epic-checkout", std::string("epic/checkout")).environment;
        made.inUseByKind = EnvironmentUserKind::epic;
        made.inUseByID = epic.id;
        made = runTask(store().update(made));
        epic.environmentID = made.id;
        epic = runTask(store().update(epic));
        return made;
    }
    Item developed(Item story, const QUuid &developer)
    {
        story.developerConversationID = developer;
        return runTask(store().update(std::move(story)));
    }
    std::vector<std::string> parents(const fs::path &folder, const std::string &commitID)
    {
        std::istringstream words(git(folder, {"rev-list", "--parents", "-n", "1", commitID}));
        std::vector<std::string> found;
        for (std::string word; words >> word;)
            found.push_back(word);
        found.erase(found.begin());
        return found;
    }
    std::vector<StageCompletion> completions(const QUuid &story)
    {
        return runTask(store().perform(
            [story](StoreSession &session) { return completionsOf(session, StageSubject::story(story), false); }));
    }
    std::vector<std::string> kindTurns(const QUuid &conversation, const std::string &kind) const
    {
        std::vector<std::string> found;
        for (const std::string &text : turns(conversation))
            if (holds(text, "kind=\"" + kind + "\""))
                found.push_back(text);
        return found;
    }
    void gateRun(const Item &story, const std::string &at, std::optional<GateResult> result)
    {
        GateRun run(GateKind::story, story.id, at, GateRequester::developer, clock.now());
        if (result) {
            run.finishedAt = clock.now();
            run.result = result;
        }
        runTask(store().insert(std::move(run)));
    }
};

TEST_F(StoryMergeTest, ADeveloperMergesItsStoryIntoTheEpicBranchAndTheOthersHear)
{
    const Conversation login = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                    fixedID("51")});
    const Conversation basket = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                     fixedID("52")});
    const Conversation idle = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                   fixedID("53")});
    open();
    Epic epic = startedEpic("Checkout");
    const Environment epicPlace = pickedUp(epic);
    Item loginStory = itemRecord("Add login", Resolution::story);
    loginStory.epicID = epic.id;
    loginStory = add(loginStory, "51");
    Item basketStory = itemRecord("Add basket", Resolution::story);
    basketStory.epicID = epic.id;
    basketStory = add(basketStory, "52");
    Item dropped = itemRecord("Add coupons", Resolution::wontDo);
    dropped.epicID = epic.id;
    dropped = add(dropped, "53");
    for (const Conversation &conversation : {login, basket, idle})
        row(conversation);
    loginStory = developed(loginStory, login.id);
    developed(basketStory, basket.id);
    developed(dropped, idle.id);
    const Environment place = storyEnvironment("Add login", loginStory.id);
    const std::string tip = commit(place.path, "login.js", "login();\n");

    const auto answers = run({{login, "merge", JSONValue::makeObject({{"story", storedUUID(basketStory.id)}})},
                              {login, "merge", JSONValue::makeObject({{"story", "00000051"}})}});

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["error"].string(),
              "A developer merges its own story; " + storedUUID(basketStory.id) + " is another\u2019s.");
    const std::string merged = git(epicPlace.path, {"rev-parse", "HEAD"});
    EXPECT_EQ(answers[1], JSONValue::makeObject({{"story", storedUUID(loginStory.id)},
                                                 {"into", "epic/checkout"},
                                                 {"commit", merged},
                                                 {"stage", "draft"},
                                                 {"warnings", JSONValue::makeArray({"Merged with no story gate run."})}}))
        << answers[1].encode();
    EXPECT_EQ(parents(epicPlace.path, merged).size(), 2u);
    EXPECT_EQ(parents(epicPlace.path, merged)[1], tip);
    EXPECT_EQ(git(project, {"rev-parse", "epic/checkout"}), merged);
    EXPECT_NE(git(project, {"rev-parse", "main"}), merged);

    const std::vector<StageCompletion> done = completions(loginStory.id);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].stage, Stage::story(StoryStage::merged));
    const std::vector<Event> mergedEvents = events(loginStory.id, EventKind::merged);
    ASSERT_EQ(mergedEvents.size(), 1u);
    EXPECT_EQ(mergedEvents[0].commitSHA, merged);
    const std::vector<Event> warnings = events(loginStory.id, EventKind::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].detail, "Merged with no story gate run.");
    EXPECT_EQ(warnings[0].commitSHA, tip);

    ASSERT_TRUE(waitUntil([&] { return kindTurns(basket.id, "merged").size() == 1; }));
    EXPECT_TRUE(holds(kindTurns(basket.id, "merged")[0],
                      "from=\"quorl\" kind=\"merged\" title=\"Quorl\">\n\u2018Add login\u2019 merged into epic/checkout "
                      "at "
                          + merged.substr(0, 7)
                          + ". If your story builds on it, merge epic/checkout into your branch now; otherwise carry "
                            "on. Nothing to reply.\n</quorl-agent-message>"))
        << kindTurns(basket.id, "merged")[0];
    EXPECT_TRUE(kindTurns(login.id, "merged").empty());
    EXPECT_TRUE(kindTurns(idle.id, "merged").empty());

    EXPECT_EQ(stored(place).status, EnvironmentStatus::removed);
    EXPECT_FALSE(fs::exists(place.path));
    EXPECT_EQ(stored(epicPlace).status, EnvironmentStatus::up);
    const std::vector<Finding> noted = findings();
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_TRUE(noted[0].what.starts_with("Closed environment " + std::to_string(place.index) + ": worktree, env files"))
        << noted[0].what;
    EXPECT_EQ(noted[0].why, "Its story is merged.");
}

TEST_F(StoryMergeTest, AStoryInNoEpicMergesIntoMainWithWarningsFromItsGateEvidence)
{
    openEngine();
    struct Case {
        std::string title;
        bool green;
        std::optional<GateResult> result;
        bool onTip;
        std::string warning;
    };
    const std::vector<Case> cases{
        {"No run", false, std::nullopt, false, "Merged with no story gate run."},
        {"Red run", true, GateResult::red, true, "Merged with the story gate red."},
        {"Aborted run", true, GateResult::aborted, true, "Merged with the story gate aborted."},
        {"Running", true, std::nullopt, true, "Merged with the story gate still running."},
        {"Earlier green", true, GateResult::green, false, "earlier"},
        {"Green on tip", true, GateResult::green, true, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        const Item item = story(test.title);
        const Environment place = storyEnvironment(test.title, item.id);
        const std::string first = commit(place.path, test.title + ".txt", "one\n");
        const std::string tip = test.onTip ? first : commit(place.path, test.title + ".txt", "two\n");
        if (test.green)
            gateRun(item, first, test.result);

        const MergeOutcome outcome = runTask(engine().merge(item.id, Party::person()));

        const std::string main = git(project, {"rev-parse", "main"});
        EXPECT_EQ(outcome.into, "main");
        EXPECT_EQ(outcome.commit, main);
        EXPECT_EQ(parents(project, main).at(1), tip);
        std::vector<std::string> expected;
        if (test.warning == "earlier")
            expected.push_back("Tests ran on an earlier commit (" + first.substr(0, 7) + ") than the one merging ("
                               + tip.substr(0, 7) + ").");
        else if (!test.warning.empty())
            expected.push_back(test.warning);
        EXPECT_EQ(outcome.warnings, expected);
        ASSERT_TRUE(outcome.closed);
        EXPECT_TRUE(outcome.closed->closed);
        EXPECT_EQ(stored(place).status, EnvironmentStatus::removed);
        EXPECT_EQ(completions(item.id).size(), 1u);
    }
}

TEST_F(StoryMergeTest, RefusalsChangeNothingAndAConflictIsAborted)
{
    openEngine();
    const Item planned = runTask(store().insert(itemRecord("Planned", Resolution::planned)));
    const Item waiting = story("Never picked up");
    Epic epic = startedEpic("Checkout");
    const Item inEpic = story("Epic story", epic.id);
    storyEnvironment("Epic story", inEpic.id);
    const Item clash = story("Clash");
    const Environment clashing = storyEnvironment("Clash", clash.id);
    commit(clashing.path, "README.md", "# Theirs\n");
    const std::string before = commit(project, "README.md", "# Ours\n");
    const Item done = story("Done");
    const Environment donePlace = storyEnvironment("Done", done.id);
    commit(donePlace.path, "done.txt", "done\n");
    runTask(engine().merge(done.id, Party::person()));
    const std::string main = git(project, {"rev-parse", "main"});

    const std::vector<std::pair<Item, std::string>> cases{
        {planned, "\u2018Planned\u2019 is not a story."},
        {waiting, "\u2018Never picked up\u2019 has not been picked up; there is nothing to merge."},
        {inEpic, "\u2018Checkout\u2019 has not been picked up; its stories merge into its branch."},
        {done, "\u2018Done\u2019 is already merged."},
        {clash, "Merging " + *clashing.branch
                    + " into main conflicts in README.md; nothing was merged. Merge main into the story branch in its "
                      "worktree, resolve and commit, then merge again."},
    };
    for (const auto &[item, sentence] : cases) {
        SCOPED_TRACE(item.title);
        EXPECT_EQ(failureOf([&] { runTask(engine().merge(item.id, Party::person())); }), sentence);
    }
    EXPECT_EQ(git(project, {"rev-parse", "main"}), main);
    EXPECT_NE(main, before);
    EXPECT_FALSE(fs::exists(project / ".git" / "MERGE_HEAD"));
    EXPECT_EQ(git(project, {"status", "--porcelain", "--untracked-files=no"}), "");
    EXPECT_TRUE(completions(clash.id).empty());
    EXPECT_EQ(stored(clashing).status, EnvironmentStatus::up);
}

TEST_F(StoryMergeTest, AReplanSignOffTellsTheDevelopersAndOnlyThePersonsTellsTheCoordinator)
{
    const Conversation login = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                    fixedID("51")});
    const Conversation coordinator = member(ConversationRole::coordinator,
                                            ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    openEngine();
    Epic epic = epicRecord("Checkout");
    epic = add(epic, "e1");
    Item loginStory = itemRecord("Add login", Resolution::story);
    loginStory.epicID = epic.id;
    loginStory = add(loginStory, "51");
    row(login);
    row(coordinator);
    developed(loginStory, login.id);
    const auto replanned = [&](std::optional<std::string> detail) {
        runTask(store().insert(Event(clock.now(), EventKind::rePlan, EventSubjectKind::epic, epic.id, std::nullopt,
                                     std::nullopt, detail, "## Old plan")));
        clock.advance(std::chrono::seconds(1));
    };
    replanned("split the basket");

    runTask(engine().announceGreenLight(epic.id, false, false));
    runTask(engine().announceGreenLight(epic.id, true, true));
    ASSERT_TRUE(waitUntil([&] { return kindTurns(login.id, "green-light").size() == 1; }));
    replanned(std::nullopt);
    runTask(engine().announceGreenLight(epic.id, true, false));
    ASSERT_TRUE(waitUntil([&] {
        return kindTurns(login.id, "green-light").size() == 2 && kindTurns(coordinator.id, "green-light").size() == 1;
    }));

    const std::string envelope = "from=\"person\" kind=\"green-light\" title=\"Quorl\">\n";
    const std::string tail = ". If you were holding for it, carry on; read_record your story if the re-plan may have "
                             "changed it. Nothing to reply.";
    const std::vector<std::string> told = kindTurns(login.id, "green-light");
    EXPECT_TRUE(holds(told[0], envelope + "Quorl signed off \u2018Checkout\u2019's re-plan (split the basket), as the "
                                          "person set for this epic"
                                   + tail))
        << told[0];
    EXPECT_TRUE(holds(told[1], envelope + "The person signed off \u2018Checkout\u2019's re-plan" + tail)) << told[1];
    EXPECT_TRUE(holds(kindTurns(coordinator.id, "green-light")[0],
                      envelope + "The person signed off your re-plan. Quorl has told the epic's running developers; "
                                 "message a story only if the change asks something different of it."));
}

TEST_F(StoryMergeTest, ACoordinatorDropsOnlyItsEpicsStoriesTellingAndClosingTheirDevelopers)
{
    const Conversation coordinator = member(ConversationRole::coordinator,
                                            ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    const Conversation first = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                    fixedID("51")});
    const Conversation second = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                     fixedID("51")});
    const Conversation closed = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                     fixedID("51")});
    open();
    add(epicRecord("Checkout"), "e1");
    Item basket = itemRecord("Basket", Resolution::story);
    basket.epicID = fixedID("e1");
    basket = add(basket, "51");
    for (const Conversation &conversation : {coordinator, first, second, closed})
        row(conversation);
    runTask(store().perform([id = closed.id](StoreSession &session) { return closeConversation(session, id); }));
    const Environment place = storyEnvironment("Basket", basket.id);
    const Item movedOut = add(itemRecord("Coupons", Resolution::story), "52");
    const Item unrelated = add(itemRecord("Login", Resolution::story), "53");
    runTask(store().insert(Event(clock.now(), EventKind::rePlan, EventSubjectKind::epic, fixedID("e1"), std::nullopt,
                                 std::nullopt, std::nullopt,
                                 "## Plan\n\n### Coupons\n\nTen percent off.\n\n### Login page\n\nA form.\n")));

    const auto dropping = [](const char *story) {
        return JSONValue::makeObject({{"story", story}, {"reason", "The shop sells no coupons."}});
    };
    const auto answers = run({{coordinator, "drop_story", dropping("00000053")},
                              {coordinator, "drop_story", dropping("00000051")},
                              {coordinator, "drop_story", dropping("00000052")}});

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["error"].string(), "drop_story: \u2018Login\u2019 is not a story of your epic.");
    const std::string note = "Its environment is closed, its branch kept, its developer told, and nothing of it waits "
                             "on the person.";
    EXPECT_EQ(answers[1],
              JSONValue::makeObject({{"story", storedUUID(basket.id)}, {"dropped", true}, {"note", note}}));
    EXPECT_EQ(answers[2]["dropped"].boolean(), true) << answers[2].encode();
    EXPECT_EQ(runTask(store().fetch<Item>(unrelated.id))->resolution, Resolution::story);
    EXPECT_EQ(runTask(store().fetch<Item>(movedOut.id))->resolution, Resolution::wontDo);
    EXPECT_EQ(runTask(store().fetch<Item>(basket.id))->resolution, Resolution::wontDo);

    for (const Conversation &developer : {first, second}) {
        ASSERT_TRUE(waitUntil([&] { return kindTurns(developer.id, "dropped").size() == 1; }));
        EXPECT_TRUE(holds(kindTurns(developer.id, "dropped")[0],
                          "from=\"coordinator\" kind=\"dropped\" title=\"Coordinator\">\n\u2018Basket\u2019 was dropped: "
                          "The shop sells no coupons.\n\nStop here. Do not merge, show or ask anything more; Quorl is "
                          "closing the story's environment.\n</quorl-agent-message>"));
    }
    EXPECT_TRUE(kindTurns(closed.id, "dropped").empty());
    for (const RoleConversation &row : runTask(store().list<RoleConversation>())) {
        if (row.role == ConversationRole::developer) {
            EXPECT_TRUE(row.closedAt) << storedUUID(row.id);
        }
    }
    EXPECT_EQ(stored(place).status, EnvironmentStatus::removed);
    EXPECT_EQ(git(project, {"branch", "--list", *place.branch}), *place.branch);
}

} // namespace
} // namespace quorl::testing
