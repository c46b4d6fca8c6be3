#include "pick_up_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/setup/environment.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/types/role_conversation.h"
#include "record/types/subtask.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

const std::string instruction =
    " against what this story is for (its reason and what success looks like, as this record says them) and the "
    "patterns and principles below. Report the gaps with report_review; do not edit.";

class ReviewToolsTest : public PickUpTest {
protected:
    JSONValue perform(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments = "{}")
    {
        return runTask(engine().perform(tool, caller, ToolArguments(tool, JSONValue::decode(arguments))));
    }
    std::string refusal(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments = "{}")
    {
        return failureOf([&] { perform(tool, caller, arguments); });
    }
    static LifecycleCaller developerOf(const PickedUp &picked, const Item &story)
    {
        return {picked.conversation->id(), ConversationRole::developer,
                ConversationAbout{ConversationAboutKind::story, story.id}, fs::path(picked.environment.path)};
    }
    static std::string text(const JSONValue &value, std::string_view key) { return value[key].string().value_or(""); }
    void complete(const Stage &stage, const QUuid &subject)
    {
        runTask(store().perform(
            [stage, subject](StoreSession &session) { quorl::complete(session, stage, subject, Party::quorl()); }));
    }
    std::vector<RoleConversation> checkers(const QUuid &story)
    {
        std::vector<RoleConversation> rows =
            runTask(store().perform([story](StoreSession &session) { return conversationsAbout(session, story); }));
        std::erase_if(rows, [](const RoleConversation &row) { return row.role != ConversationRole::patternChecker; });
        return rows;
    }
    std::shared_ptr<ConversationRuntime> live(const QUuid &id) const { return engine().runtime(id); }
    std::vector<std::string> reviewDetails(const QUuid &story) { return eventDetails(story, EventKind::reviewReported); }
};

TEST_F(ReviewToolsTest, CompleteBuildOpensThePatternCheckerOnTheStorysDiff)
{
    openEngine();
    const Item basket = story("Basket");
    const PickedUp picked = runTask(engine().pickUpStory(basket.id));
    const LifecycleCaller developer = developerOf(picked, basket);

    const JSONValue result = perform("complete_build", developer);
    EXPECT_EQ(text(result, "story"), lower(basket.id));
    EXPECT_EQ(text(result, "stage"), "review");
    EXPECT_EQ(text(result, "review"),
              "The pattern checker is reading your diff; its findings come to you as a message.");

    const std::vector<RoleConversation> opened = checkers(basket.id);
    ASSERT_EQ(opened.size(), 1u);
    const auto checker = live(opened[0].id);
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->record().title, "Pattern check: Basket");
    EXPECT_EQ(checker->record().project, picked.environment.path);
    const std::vector<std::string> sent = sentTurns(checker->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "# Story: Basket"));
    EXPECT_TRUE(holds(sent[0], "\n\n## The review\n\nRead `git diff main...HEAD` in " + picked.environment.path
                                   + instruction))
        << sent[0];

    // The Build stands once: a second call is the store's refusal and opens
    // nothing more.
    EXPECT_EQ(refusal("complete_build", developer), "Build is already complete.");
    EXPECT_EQ(checkers(basket.id).size(), 1u);
}

TEST_F(ReviewToolsTest, CompleteBuildStillCompletesWhenTheReviewNeedNotOrCannotStart)
{
    openEngine();
    const Item basket = story("Basket");
    const PickedUp picked = runTask(engine().pickUpStory(basket.id));
    const LifecycleCaller developer = developerOf(picked, basket);

    // A review that already stands opens no pattern checker.
    complete(Stage::story(StoryStage::review), basket.id);
    JSONValue result = perform("complete_build", developer);
    EXPECT_EQ(text(result, "review"), "The review already stands.");
    EXPECT_EQ(text(result, "stage"), "gate");
    EXPECT_TRUE(checkers(basket.id).empty());

    // With both taken back the review starts; then a live pattern checker
    // refuses a second one, and the answer says so while the Build stands.
    const auto takeBack = [&](std::vector<StoryStage> stages) {
        runTask(store().perform([id = basket.id, stages](StoreSession &session) {
            for (const StoryStage stage : stages)
                voidIfLive(session, Stage::story(stage), id);
        }));
    };
    takeBack({StoryStage::review, StoryStage::build});
    result = perform("complete_build", developer);
    EXPECT_EQ(text(result, "review"),
              "The pattern checker is reading your diff; its findings come to you as a message.");
    takeBack({StoryStage::build});
    result = perform("complete_build", developer);
    EXPECT_EQ(text(result, "review"), "The review could not start: \u2018Basket\u2019 already has a pattern checker.");
    EXPECT_EQ(text(result, "stage"), "review");
    EXPECT_EQ(checkers(basket.id).size(), 1u);

    // A subtask still waiting for the person's verdict refuses the Build.
    const Item tile = story("Tile");
    runTask(store().insert(subtaskRecord(tile.id, 0, "The tile")));
    const PickedUp tilePicked = runTask(engine().pickUpStory(tile.id));
    EXPECT_EQ(refusal("complete_build", developerOf(tilePicked, tile)),
              "'Tile' has a subtask the person has not approved; Build completes after its verdict.");
    EXPECT_TRUE(checkers(tile.id).empty());
}

TEST_F(ReviewToolsTest, TheReviewReadsTheStorysChangesAgainstItsBaseWhereTheStoryLives)
{
    openEngine();
    const std::string folder = project.string();
    const auto environmentOf = [&](EnvironmentMode mode, std::int64_t index, std::optional<std::string> branch) {
        Environment made = environmentRecord(index, folder);
        made.mode = mode;
        made.branch = std::move(branch);
        return runTask(store().insert(std::move(made)));
    };
    const auto epicWith = [&](const std::string &title, std::optional<Environment> environment) {
        Epic epic = epicRecord(title);
        if (environment)
            epic.environmentID = environment->id;
        return runTask(store().insert(std::move(epic)));
    };
    const Environment checkout = environmentOf(EnvironmentMode::checkout, 0, std::nullopt);
    const Epic branched = epicWith("Accounts", environmentOf(EnvironmentMode::worktree, 1, "epic/accounts"));
    const Epic unpicked = epicWith("Later", std::nullopt);
    const Epic branchless = epicWith("Loose", environmentOf(EnvironmentMode::scratch, 2, std::nullopt));

    const struct {
        std::string what;
        std::optional<QUuid> epic;
        std::optional<QUuid> environment;
        std::string phrase;
    } cases[] = {
        {"no epic, no environment", std::nullopt, std::nullopt, "`git diff main...HEAD` in " + folder},
        {"in the project checkout", std::nullopt, checkout.id, "the story\u2019s commits on main in " + folder},
        {"an epic with a branch", branched.id, std::nullopt, "`git diff epic/accounts...HEAD` in " + folder},
        {"an epic not picked up", unpicked.id, std::nullopt, "`git diff main...HEAD` in " + folder},
        {"an epic whose environment has no branch", branchless.id, std::nullopt,
         "`git diff main...HEAD` in " + folder},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        Item item = story(test.what, test.epic);
        item.environmentID = test.environment;
        item = runTask(store().update(item));
        complete(Stage::story(StoryStage::build), item.id);
        const auto checker = runTask(engine().startReview(item.id));
        EXPECT_EQ(checker->record().project, folder);
        const std::vector<std::string> sent = sentTurns(checker->id());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(holds(sent[0], "## The review\n\nRead " + test.phrase + instruction)) << sent[0];
        // No pattern or principle applies to these stories.
        EXPECT_FALSE(holds(sent[0], "<pre-reading>")) << sent[0];
    }

    // The patterns that apply to the paths the story touches come with it.
    library->patterns.items.push_back({.url = project / ".quorl/patterns/money.md",
                                       .kind = GovernanceKind::patterns,
                                       .source = QByteArray("Keep totals in whole cents."),
                                       .name = "money",
                                       .globs = {"src/**"}});
    const Item priced = story("Prices");
    const Scope scope = runTask(store().insert(scopeRecord("Basket code")));
    runTask(store().insert(ScopePath(scope.id, "src/basket/**")));
    runTask(store().insert(ItemScope(priced.id, scope.id)));
    complete(Stage::story(StoryStage::build), priced.id);
    const auto checker = runTask(engine().startReview(priced.id));
    const std::vector<std::string> sent = sentTurns(checker->id());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holds(sent[0], "<pre-reading>")) << sent[0];
    EXPECT_TRUE(holds(sent[0], "Keep totals in whole cents.")) << sent[0];
    EXPECT_TRUE(holds(sent[0], "You are the pattern checker of one story.")) << sent[0];
}

TEST_F(ReviewToolsTest, AReviewWaitsForALiveBuildAndForNoLiveChecker)
{
    openEngine();
    const Item basket = story("Basket");
    complete(Stage::story(StoryStage::build), basket.id);
    runTask(store().perform([id = basket.id](StoreSession &session) {
        voidIfLive(session, Stage::story(StoryStage::build), id);
    }));
    EXPECT_EQ(failureOf([&] { runTask(engine().startReview(basket.id)); }),
              "\u2018Basket\u2019 is still being built; review starts once its Build is complete.");
    EXPECT_TRUE(checkers(basket.id).empty());

    // A closed checker and one whose runtime is gone stand in no one's way.
    complete(Stage::story(StoryStage::build), basket.id);
    const ConversationAbout about{ConversationAboutKind::story, basket.id};
    row(fixedID("c1"), ConversationRole::patternChecker, about);
    runTask(store().perform([](StoreSession &session) { closeConversation(session, fixedID("c1")); }));
    row(fixedID("c2"), ConversationRole::patternChecker, about);
    const auto first = runTask(engine().startReview(basket.id));
    ASSERT_TRUE(first);
    EXPECT_EQ(failureOf([&] { runTask(engine().startReview(basket.id)); }),
              "\u2018Basket\u2019 already has a pattern checker.");
    EXPECT_EQ(checkers(basket.id).size(), 3u);
}

TEST_F(ReviewToolsTest, ReportReviewRecordsTheGapsAndHandsThemToTheDeveloper)
{
    openEngine();
    const Item basket = story("Basket");
    const PickedUp picked = runTask(engine().pickUpStory(basket.id));
    row(fixedID("c4ec"), ConversationRole::patternChecker, ConversationAbout{ConversationAboutKind::story, basket.id});
    const LifecycleCaller checker{fixedID("c4ec"), ConversationRole::patternChecker,
                                  ConversationAbout{ConversationAboutKind::story, basket.id}, project};
    const std::string opening = "<quorl-agent-message from=\"" + lower(fixedID("c4ec"))
                                + "\" kind=\"review\" title=\"Pattern checker\">\nThe review of \u2018Basket\u2019 "
                                  "against its record and the scope\u2019s patterns and principles:\n\n";
    const std::string closing = "\n\nResolve what it found. If a subtask the person approved has changed in a way "
                                "they would notice, reopen it with reopen_signoff and say what changed and why. Then "
                                "call complete_review.\n</quorl-agent-message>";
    const struct {
        std::string findings;
        std::string summary;
        std::string list;
    } cases[] = {
        {"[]", "No gaps.", "No gaps."},
        {R"([{"what": "The total ignores tax", "where": ""}])", "1 gap: The total ignores tax",
         "- The total ignores tax"},
        {R"([{"what": "No empty state", "where": "src/basket.cpp"}, {"what": "Names drift", "where": null},
             {"what": "A test is missing", "where": "tests/"}])",
         "3 gaps: No empty state; Names drift; A test is missing",
         "- No empty state (src/basket.cpp)\n- Names drift\n- A test is missing (tests/)"},
    };
    std::size_t told = sentTurns(picked.conversation->id()).size();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.summary);
        const JSONValue result = perform("report_review", checker, "{\"findings\": " + test.findings + "}");
        EXPECT_EQ(text(result, "story"), lower(basket.id));
        EXPECT_EQ(result["findings"].integer(),
                  static_cast<std::int64_t>(JSONValue::decode(test.findings).array().size()));
        EXPECT_EQ(result["delivered"].boolean(), true);
        EXPECT_EQ(reviewDetails(basket.id).back(), test.summary);
        ASSERT_TRUE(waitUntil([&] { return turns(picked.conversation->id()).size() > told; }));
        told = turns(picked.conversation->id()).size();
        EXPECT_EQ(turns(picked.conversation->id()).back(), opening + test.list + closing);
    }

    // A finding without its text is refused before anything is written.
    EXPECT_EQ(refusal("report_review", checker, R"({"findings": [{"what": "Fine"}, {"where": "a"}]})"),
              "report_review: findings[1].what is missing.");
    EXPECT_EQ(reviewDetails(basket.id).size(), 3u);

    // A story nobody develops still gets its review recorded.
    const Item loose = story("Loose");
    const LifecycleCaller looseChecker{fixedID("c4ec"), ConversationRole::patternChecker,
                                       ConversationAbout{ConversationAboutKind::story, loose.id}, project};
    const JSONValue result = perform("report_review", looseChecker, R"({"findings": []})");
    EXPECT_EQ(result["delivered"].boolean(), false);
    EXPECT_EQ(reviewDetails(loose.id), std::vector<std::string>{"No gaps."});
}

} // namespace
} // namespace quorl::testing
