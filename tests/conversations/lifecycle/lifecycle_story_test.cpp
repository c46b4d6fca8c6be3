#include "lifecycle_record_fixture.h"

#include "core/quorl_error.h"
#include "governance/governance_library.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/gate_run.h"
#include "record/types/item_scope.h"
#include "record/types/story_test.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<ConversationLifecycle::Row>;
using LifecycleSubtaskRow = ConversationLifecycle::SubtaskRow;
using SubtaskState = ConversationLifecycle::SubtaskRow::State;

// A library with one pattern and one principle, both covering the web
// app, that fails when told to.
class OneLibrary final : public GovernanceLibrary {
public:
    std::optional<std::string> failure;
    std::vector<std::string> askedPaths;

    QCoro::Task<GovernanceListing> list(fs::path project, GovernanceKind kind) override
    {
        if (failure)
            throw QuorlError(*failure);
        const std::string name = kind == GovernanceKind::patterns ? "Forms" : "Small steps";
        GovernanceListing listing;
        listing.items.push_back(
            {.url = project / (name + ".md"), .kind = kind, .source = "text", .name = name, .globs = {"src/web/**"}});
        co_return listing;
    }
    QCoro::Task<GovernanceCovering> covering(fs::path, std::vector<std::string> paths,
                                            std::vector<std::vector<std::string>> groups) override
    {
        askedPaths = paths;
        co_return GovernanceCovering{std::vector<bool>(groups.size(), true), {}};
    }
};

class StoryFactsTest : public LifecycleRecordTest {
protected:
    std::shared_ptr<OneLibrary> library = std::make_shared<OneLibrary>();
    QUuid developer = addRoleConversation(ConversationRole::developer, std::nullopt, std::nullopt, now).id;

    ConversationLifecycle::Story storyOf(const Item &story, bool withProject = true)
    {
        const Conversation record = conversation(ConversationRole::developer, subjectOf("story", story.id), now);
        const std::optional<fs::path> project = withProject ? std::optional(projectRoot) : std::nullopt;
        return *runTask(ConversationLifecycle::load(store, project, record, record.id, now,
                                                    {library, london, "/home/ann"}))
                    .story;
    }

    void judge(const Show &show, ShowVerdict verdict, Date at)
    {
        Show judged = show;
        judged.verdict = verdict;
        judged.verdictAt = at;
        change(judged);
    }

    ProjectTest addTest(const std::string &name, std::optional<std::int64_t> expectedMs)
    {
        return add(ProjectTest(name, "unit", "make " + name, std::nullopt, TestStatus::discovered, expectedMs,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    }

    void choose(const Item &story, const ProjectTest &test, bool selected, std::optional<std::string> reason = {})
    {
        clock.advance(Duration(1));
        add(StoryTest(story.id, test.id, selected, std::move(reason)));
    }
};

TEST_F(StoryFactsTest, SubtaskRowsTellWhereEachPartStandsWithThePerson)
{
    const Surface phone = addSurface("Phone");
    const Surface gone = addSurface("Old tablet");
    Item story = addStory("Checkout");
    const Subtask cart = addSubtask(story.id, 0, "Cart", phone.id);
    const Subtask totals = addSubtask(story.id, 1, "Totals");
    addSubtask(story.id, 2, "Receipt", gone.id);
    addSubtask(story.id, 3, "Email");
    runTask(store->remove<Surface>(gone.id));
    for (const auto &[minutes, verdict] : {std::pair{200, ShowVerdict::redirect}, {180, ShowVerdict::sentBack},
                                           {170, ShowVerdict::redirect}})
        judge(addShow(story.id, cart.id, phone.id, developer, minutesAgo(minutes)), verdict, minutesAgo(minutes - 5));
    judge(addShow(story.id, cart.id, phone.id, developer, minutesAgo(60)), ShowVerdict::approved, minutesAgo(55));
    const Show waiting = addShow(story.id, totals.id, phone.id, developer, minutesAgo(30));
    const Input look = addInput(InputKind::look, waiting.id, minutesAgo(29));

    const ConversationLifecycle::Story facts = storyOf(story);
    const std::vector<LifecycleSubtaskRow> expected = {
        {"Cart", SubtaskState::approved, std::nullopt, "Phone · approved 07:05 · redirected twice · sent back once",
         std::nullopt},
        {"Totals", SubtaskState::yours, InputKind::look, "shown 07:30 · your look", look.id},
        {"Receipt", SubtaskState::toCome, std::nullopt, "to come", std::nullopt},
        {"Email", SubtaskState::toCome, std::nullopt, "to come", std::nullopt},
    };
    EXPECT_EQ(facts.subtasks, expected);
    EXPECT_EQ(facts.approved, 1);
    EXPECT_EQ(facts.parts, (std::vector<std::string>{"Cart", "Totals", "Receipt", "Email"}));
    EXPECT_EQ(facts.id, story.id);
    EXPECT_FALSE(facts.segments.empty());

    const Item fresh = addStory("Fresh");
    addSubtask(fresh.id, 0, "One");
    const Subtask two = addSubtask(fresh.id, 1, "Two", phone.id);
    addSubtask(fresh.id, 2, "Three");
    judge(addShow(fresh.id, two.id, phone.id, developer, minutesAgo(2000)), ShowVerdict::directionRight,
          minutesAgo(1990));
    const std::vector<LifecycleSubtaskRow> freshRows = {
        {"One", SubtaskState::next, std::nullopt, "next", std::nullopt},
        {"Two", SubtaskState::approved, std::nullopt, "Phone · direction's right 13 Jan 22:50", std::nullopt},
        {"Three", SubtaskState::toCome, std::nullopt, "to come", std::nullopt},
    };
    EXPECT_EQ(storyOf(fresh).subtasks, freshRows);
}

TEST_F(StoryFactsTest, ChipPrefersWhatHoldsWorkUpOverQuestionsThatCanWait)
{
    const Surface phone = addSurface("Phone");
    const Item story = addStory("Checkout");
    const QUuid planner
        = addRoleConversation(ConversationRole::planner, ConversationAboutKind::story, story.id, minutesAgo(100)).id;
    const Question early = addQuestion(planner, "Which card?", minutesAgo(50));
    const Input canWait = addInput(InputKind::answer, early.id, minutesAgo(50));
    EXPECT_EQ(storyOf(story).chip, (InputChipModel{InputKind::answer, std::nullopt, canWait.id, true, std::nullopt}));

    const Show show = addShow(story.id, std::nullopt, phone.id, developer, minutesAgo(40));
    const Input look = addInput(InputKind::look, show.id, minutesAgo(40), std::nullopt, phone.id);
    EXPECT_EQ(storyOf(story).chip, (InputChipModel{InputKind::look, "Phone", look.id, false, std::nullopt}));
}

TEST_F(StoryFactsTest, FactsGateAndDayStripOfAStory)
{
    Item story = addStory("Checkout");
    story.focus = "Speed first";
    story.developerConversationID = developer;
    change(story);
    const Scope web = add(Scope("web", ScopeKind::app));
    const Scope api = add(Scope("api", ScopeKind::app));
    add(ScopePath(web.id, "src/web/"));
    add(ScopePath(api.id, "src/api/**"));
    add(ItemScope(story.id, web.id));
    add(ItemScope(story.id, api.id));
    addStretch(story.id, StretchKind::working, now - std::chrono::hours(25), now - std::chrono::hours(23),
               {0, 4000, 0, 0}, StretchSubjectKind::story);
    addStretch(developer, StretchKind::waitingForInput, minutesAgo(120), std::nullopt);
    addStretch(developer, StretchKind::idle, minutesAgo(130), minutesAgo(130));
    add(GateRun(GateKind::story, story.id, "abc", GateRequester::developer, now - std::chrono::hours(23)));
    add(GateRun(GateKind::story, story.id, "abd", GateRequester::developer, now - std::chrono::hours(25)));

    const ProjectTest lint = addTest("lint", 500);
    const ProjectTest unit = addTest("unit", 61'000);
    const ProjectTest smoke = addTest("smoke", std::nullopt);
    const ProjectTest e2e = addTest("e2e", 600'000);
    const ProjectTest perf = addTest("perf", 59'999);
    const ProjectTest removed = addTest("old", 1000);
    choose(story, unit, true);
    choose(story, e2e, false, "too slow");
    choose(story, lint, true);
    choose(story, removed, false, "gone");
    choose(story, perf, false);
    choose(story, smoke, true);
    runTask(store->remove<ProjectTest>(removed.id));

    const ConversationLifecycle::Story facts = storyOf(story);
    EXPECT_EQ(facts.facts, (Rows{{"focus", "Speed first"},
                                 {"touches", "api · web"},
                                 {"patterns", "Forms"},
                                 {"tokens", "4k · 4k generated"}}));
    EXPECT_EQ(library->askedPaths, (std::vector<std::string>{"src/api/**", "src/web/**"}));
    EXPECT_EQ(facts.gate, (std::vector<ConversationLifecycle::GateTest>{
                              {lint.id, "lint", "0s"}, {smoke.id, "smoke", "–"}, {unit.id, "unit", "1m 1s"}}));
    EXPECT_EQ(facts.gateMinutes, 1);
    EXPECT_EQ(facts.trimmed, "Trimmed: e2e, “too slow”; perf.");

    EXPECT_EQ(facts.day.from, now - std::chrono::hours(24));
    EXPECT_EQ(facts.day.to, now);
    EXPECT_EQ(facts.day.gateRuns, 1);
    const std::vector<ConversationLifecycle::Span> spans = {
        {StretchKind::working, 0, 1.0 / 24, "Working · 1h 00m\n08:00 – 09:00"},
        {StretchKind::waitingForInput, 22.0 / 24, 2.0 / 24, "Waiting for input · 2h 00m\n06:00 – 08:00"},
    };
    ASSERT_EQ(facts.day.spans.size(), spans.size());
    for (std::size_t index = 0; index < spans.size(); ++index) {
        EXPECT_EQ(facts.day.spans[index].kind, spans[index].kind);
        EXPECT_DOUBLE_EQ(facts.day.spans[index].start, spans[index].start);
        EXPECT_DOUBLE_EQ(facts.day.spans[index].width, spans[index].width);
        EXPECT_EQ(facts.day.spans[index].help, spans[index].help);
    }

    const Rows withoutProject = storyOf(story, false).facts;
    EXPECT_EQ(withoutProject[1], (ConversationLifecycle::Row{"touches", "api · web"}));
    EXPECT_EQ(withoutProject[2].key, "tokens");

    library->failure = "The patterns folder could not be listed.";
    EXPECT_EQ(storyOf(story).facts[2],
              (ConversationLifecycle::Row{"patterns", "unreadable: The patterns folder could not be listed."}));
}

TEST_F(StoryFactsTest, BareStoryHasNoRowsGateOrSpans)
{
    const ConversationLifecycle::Story facts = storyOf(addStory("Bare"));
    EXPECT_TRUE(facts.subtasks.empty());
    EXPECT_EQ(facts.approved, 0);
    EXPECT_TRUE(facts.facts.empty());
    EXPECT_FALSE(facts.chip);
    EXPECT_TRUE(facts.gate.empty());
    EXPECT_EQ(facts.gateMinutes, 0);
    EXPECT_FALSE(facts.trimmed);
    EXPECT_TRUE(facts.day.spans.empty());
    EXPECT_EQ(facts.day.gateRuns, 0);
}

} // namespace
} // namespace quorl::testing
