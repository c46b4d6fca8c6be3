#include "lifecycle/engine/proposal/proposal_document.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Number = ProposalDocument::Number;

const Date pickUpDay = Date(std::chrono::milliseconds(1772409600000));

TEST(ProposalStarts, TakesTheFirstRuleThatApplies)
{
    EpicEntry after;
    after.title = "Checkout";
    struct Case {
        const char *label;
        bool pickedUp;
        bool tonight;
        bool last;
        bool buildStarted;
        Number expected;
    };
    const Case cases[] = {
        {"picked up, even for tonight", true, true, true, true,
         {"starts", WorkFormat::date(pickUpDay), "picked up", false}},
        {"tonight", false, true, true, false, {"starts", "tonight", "runs while you are away", false}},
        {"after another epic", false, false, true, true, {"starts", "after", "Checkout is released", false}},
        {"before the build", false, false, false, false, {"starts", "at once", "on Start build", false}},
        {"build started", false, false, false, true, {"starts", "at once", "it holds on no other epic", false}},
    };
    for (const Case &c : cases) {
        EpicEntry epic;
        if (c.pickedUp)
            epic.pickedUpAt = pickUpDay;
        epic.tonight = c.tonight;
        if (c.buildStarted)
            epic.buildStartedAt = pickUpDay;
        EXPECT_EQ(ProposalDocument::starts(epic, c.last ? &after : nullptr), c.expected) << c.label;
    }
}

struct PlannedStory {
    std::string title;
    std::optional<std::int64_t> planOrder;
    std::vector<std::string> touches;
};

// An epic whose phases, by position, hold the given stories.
struct PhasedEpic {
    EpicEntry epic;
    WorkSnapshot snapshot;

    explicit PhasedEpic(const std::vector<std::vector<PlannedStory>> &phases)
    {
        int next = 1;
        for (std::size_t position = 0; position < phases.size(); ++position) {
            PhaseEntry phase;
            phase.id = fixedID("p" + std::to_string(position));
            phase.position = static_cast<std::int64_t>(position);
            for (const PlannedStory &planned : phases[position]) {
                StoryEntry story;
                story.id = fixedID(std::to_string(next++));
                story.title = planned.title;
                story.planOrder = planned.planOrder;
                story.touches = planned.touches;
                phase.stories.push_back(story.id);
                snapshot.stories.push_back(story);
            }
            epic.phases.push_back(phase);
        }
        // The check goes by position, not by the order the entry lists them in.
        std::reverse(epic.phases.begin(), epic.phases.end());
    }

    ProposalDocument::Check check() const { return ProposalDocument::phasesOrdered(epic, snapshot); }
};

TEST(ProposalPhasesOrdered, NotesWhichPhaseBuildsOnWhichOnesPaths)
{
    struct Case {
        const char *label;
        std::vector<std::vector<PlannedStory>> phases;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"no phases", {}, std::nullopt},
        {"a path shared only within one phase",
         {{{"A", 1, {"src/cart"}}, {"B", 2, {"src/cart"}}}},
         std::nullopt},
        {"a path of phase 1 touched again in phase 2",
         {{{"A", 1, {"src/cart"}}}, {{"B", 2, {"src/cart", "src/pay"}}}},
         "Phase 2 builds on phase 1's src/cart."},
        {"paths sorted, the earliest phase named",
         {{{"A", 1, {"z"}}}, {{"B", 2, {"a"}}}, {{"C", 3, {"z", "a"}}}},
         "Phase 3 builds on phase 1's a · z."},
    };
    for (const Case &c : cases) {
        const ProposalDocument::Check check = PhasedEpic(c.phases).check();
        EXPECT_TRUE(check.ok) << c.label;
        EXPECT_EQ(check.text, "Phases are ordered by dependency.") << c.label;
        EXPECT_EQ(check.answer, c.answer) << c.label;
    }
}

TEST(ProposalPhasesOrdered, FailsWhenALaterPhasesStoryIsListedFirstAndHidesTheNotes)
{
    const auto failing = PhasedEpic({{{"Cart", 3, {"src/cart"}}}, {{"Pay", 1, {"src/cart"}}}}).check();
    EXPECT_FALSE(failing.ok);
    EXPECT_EQ(failing.answer, std::optional<std::string>("In the plan's order phase 2's ‘Pay’ is listed before "
                                                         "phase 1's ‘Cart’: a later phase an earlier one waits on?"));

    const auto equal = PhasedEpic({{{"Cart", 3, {}}}, {{"Pay", 3, {}}}}).check();
    EXPECT_TRUE(equal.ok);
    EXPECT_EQ(equal.answer, std::nullopt);

    // A story without a plan order neither fails nor becomes the furthest.
    const auto unordered =
        PhasedEpic({{{"Cart", 2, {}}, {"Loose", std::nullopt, {}}}, {{"Pay", 3, {}}, {"Stray", std::nullopt, {}}}})
            .check();
    EXPECT_TRUE(unordered.ok);
}

} // namespace
} // namespace quorl::testing
