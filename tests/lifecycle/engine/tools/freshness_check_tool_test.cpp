#include "plan_tools_fixture.h"

#include "record/types/note.h"
#include "record/operations/plan_submission_operations.h"

namespace quorl::testing {
namespace {

class FreshnessCheckTool : public PlanToolsFixture {
protected:
    Epic epicWith(std::string_view leading, bool started, bool signsOffRePlans)
    {
        Epic epic = epicRecord("Printing " + std::string(leading));
        epic.signedOffAt = started ? std::optional<Date>(clock.now()) : std::nullopt;
        epic.buildStartedAt = epic.signedOffAt;
        epic.coordinatorRePlans = signsOffRePlans;
        epic.planHash = "0";
        return add(epic, leading);
    }
    JSONValue check(const LifecycleCaller &caller, bool changed, const std::string &summary)
    {
        return call("freshness_check", caller,
                    R"({"result": {"plan_changed": )" + std::string(changed ? "true" : "false") + R"(, "summary": ")"
                        + summary + R"("}})");
    }
    std::vector<Note> notesOn(const QUuid &epicID)
    {
        std::vector<Note> notes = runTask(store->list<Note>());
        std::erase_if(notes, [&epicID](const Note &note) { return note.aboutID != epicID; });
        return notes;
    }
    std::vector<std::string> notesAbout(const QUuid &epicID)
    {
        std::vector<std::string> texts;
        for (const Note &note : notesOn(epicID))
            texts.push_back(note.text);
        return texts;
    }
};

TEST_F(FreshnessCheckTool, TakesOneOfThreeRoadsAndAlwaysLeavesItsNote)
{
    struct Case {
        std::string_view leading;
        bool started;
        bool signsOffRePlans;
        bool changed;
        bool waiting;
        std::string note;
        bool automatically;
        std::string written;
    };
    const std::string forThePerson
        = "The person signs this summary off. To change the plan's rows as well, call re_plan before "
          "freshness_check, so both go to the person as one sign-off.";
    const Case cases[] = {
        // Still fits, whatever waits on the person.
        {"e1", true, false, false, false, "", false, "Freshness check: still fits.  Main moved little."},
        {"e2", true, false, false, true, "", false, "Freshness check: still fits.  Main moved little."},
        // Changed while the person has the plan before them: a note only.
        {"e3", true, false, true, true, "", false, "Freshness check: the plan changed.  Main moved little."},
        // Changed: a re-plan for the person, or signed off at once, each
        // with the note that lets the stories start once it is signed off.
        {"e4", true, false, true, false, forThePerson, false, "Freshness check: the plan changed.  Main moved little."},
        {"e5", false, true, true, false, forThePerson, false, "Freshness check: the plan changed.  Main moved little."},
        {"e6", true, true, true, false,
         "Signed off automatically: the person set this epic to sign off your re-plans, so the epic starts.", true,
         "Freshness check: the plan changed.  Main moved little."},
    };
    for (const Case &test : cases) {
        const Epic epic = epicWith(test.leading, test.started, test.signsOffRePlans);
        std::optional<Input> waiting;
        if (test.waiting)
            waiting = runTask(store->perform([id = epic.id](StoreSession &session) {
                return quorl::rePlan(session, id, "1", "earlier", fixedID("ca11e7"), std::nullopt, std::nullopt);
            }));
        const JSONValue result = check(coordinatorOf(epic.id), test.changed, " Main moved little.");
        EXPECT_EQ(idIn(result, "epic"), epic.id);
        EXPECT_EQ(result["plan_changed"].boolean(), test.changed);
        EXPECT_EQ(notesAbout(epic.id), std::vector<std::string>{test.written}) << test.leading;
        const bool replanned = test.changed && !test.waiting;
        const std::vector<Event> rePlans = eventsOf(epic.id, EventKind::rePlan);
        EXPECT_EQ(rePlans.size(), (replanned || test.waiting) ? 1U : 0U) << test.leading;
        if (replanned) {
            EXPECT_EQ(text(result, "note"), test.note) << test.leading;
            EXPECT_EQ(rePlans[0].detail, std::optional<std::string>("Freshness check:  Main moved little."));
            EXPECT_FALSE(rePlans[0].previousPlan.has_value());
            EXPECT_EQ(epicOf(epic.id).planHash, std::optional<std::string>(sha256(planText(epic.id))));
            EXPECT_EQ(openInputs(epic.id).size(), test.automatically ? 0U : 1U);
        } else {
            EXPECT_EQ(idIn(result, "note"), notesOn(epic.id).at(0).id) << test.leading;
        }
        EXPECT_EQ(text(result, "green_lit"), test.automatically ? "automatically" : "") << test.leading;
        if (test.changed && test.waiting) {
            EXPECT_EQ(idIn(result, "green_light_input"), waiting->id);
        } else if (!test.changed) {
            EXPECT_TRUE(result["green_light_input"].isNull());
        }
    }
}

TEST_F(FreshnessCheckTool, RefusesItsArgumentsAndSubjectsInOrder)
{
    const Epic epic = epicWith("e1", true, false);
    Item story = itemRecord("Dialog", Resolution::story);
    story.epicID = epic.id;
    story = add(story);
    const Item loose = add(itemRecord("Loose", Resolution::story));
    struct Case {
        std::optional<ConversationAbout> about;
        std::string arguments;
        std::string sentence;
    };
    const Case cases[] = {
        {std::nullopt, "{}", "freshness_check acts on the epic this conversation is about, and it is about nothing."},
        {ConversationAbout{ConversationAboutKind::item, loose.id}, "{}",
         "‘Loose’ is in no epic, and freshness_check acts on an epic."},
        {ConversationAbout{ConversationAboutKind::epic, epic.id}, "{}", "freshness_check: result is missing."},
        {ConversationAbout{ConversationAboutKind::epic, epic.id}, R"({"result": "yes"})",
         "freshness_check: result must be an object."},
        {ConversationAbout{ConversationAboutKind::epic, epic.id},
         R"({"result": {"plan_changed": "true", "summary": "s"}})",
         "freshness_check: result.plan_changed must be true or false."},
        {ConversationAbout{ConversationAboutKind::epic, epic.id},
         R"({"result": {"plan_changed": false, "summary": " \n "}})",
         "freshness_check: result.summary cannot be empty."},
    };
    for (const Case &test : cases)
        EXPECT_EQ(failureOf([&] {
                      call("freshness_check", callerOf(ConversationRole::coordinator, test.about), test.arguments);
                  }),
                  test.sentence);
    EXPECT_TRUE(notesAbout(epic.id).empty());

    // A conversation about a story of the epic acts on the epic; twice
    // changed, the second call finds the first re-plan waiting.
    const LifecycleCaller byStory
        = callerOf(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::item, story.id});
    const JSONValue first = check(byStory, true, "Fonts moved.");
    const JSONValue second = check(byStory, true, "Fonts moved again.");
    EXPECT_EQ(idIn(second, "green_light_input"), idIn(first, "green_light_input"));
    EXPECT_EQ(eventsOf(epic.id, EventKind::rePlan).size(), 1U);
    EXPECT_EQ(notesAbout(epic.id), (std::vector<std::string>{"Freshness check: the plan changed. Fonts moved.",
                                                             "Freshness check: the plan changed. Fonts moved again."}));
}

} // namespace
} // namespace quorl::testing
