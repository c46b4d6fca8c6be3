#include "lifecycle/engine/proposal/proposal_document.h"

#include "lifecycle/engine/proposal/proposal_texts.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorl {

namespace {

// The story with the highest plan order met so far, across every phase.
struct FurthestPlannedStory {
    std::int64_t planOrder = 0;
    std::string title;
    std::int64_t phase = 0;
};

} // namespace

std::string joinedProposalTexts(const std::vector<std::string> &texts, const std::string &separator)
{
    std::string joined;
    for (std::size_t at = 0; at < texts.size(); ++at)
        joined += (at == 0 ? "" : separator) + texts[at];
    return joined;
}

ProposalDocument::Number ProposalDocument::starts(const EpicEntry &epic, const EpicEntry *last)
{
    if (epic.pickedUpAt)
        return {"starts", WorkFormat::date(*epic.pickedUpAt), "picked up", false};
    if (epic.tonight)
        return {"starts", "tonight", "runs while you are away", false};
    if (last)
        return {"starts", "after", last->title + " is released", false};
    if (!epic.buildStartedAt)
        return {"starts", "at once", "on Start build", false};
    return {"starts", "at once", "it holds on no other epic", false};
}

ProposalDocument::Check ProposalDocument::phasesOrdered(const EpicEntry &epic, const WorkSnapshot &snapshot)
{
    std::vector<PhaseEntry> phases = epic.phases;
    std::stable_sort(phases.begin(), phases.end(),
                     [](const PhaseEntry &a, const PhaseEntry &b) { return a.position < b.position; });
    std::map<std::string, std::int64_t> firstTouch;
    std::vector<std::string> notes;
    std::vector<std::string> problems;
    std::optional<FurthestPlannedStory> furthest;
    for (const PhaseEntry &phase : phases) {
        std::vector<StoryEntry> stories = snapshot.storiesOf(phase);
        std::stable_sort(stories.begin(), stories.end(), [](const StoryEntry &a, const StoryEntry &b) {
            return a.planOrder.value_or(0) < b.planOrder.value_or(0);
        });
        std::set<std::string> shared;
        for (const StoryEntry &story : stories)
            for (const std::string &path : story.touches)
                if (firstTouch.contains(path))
                    shared.insert(path);
        if (!shared.empty()) {
            std::int64_t earliest = phase.position;
            for (const std::string &path : shared)
                earliest = std::min(earliest, firstTouch.at(path));
            notes.push_back("Phase " + std::to_string(positionNumber(phase.position)) + " builds on phase "
                + std::to_string(positionNumber(earliest)) + "'s "
                + joinedProposalTexts({shared.begin(), shared.end()}, " · "));
        }
        for (const StoryEntry &story : stories)
            for (const std::string &path : story.touches)
                firstTouch.try_emplace(path, phase.position);
        for (const StoryEntry &story : stories) {
            if (!story.planOrder)
                continue;
            const std::int64_t order = *story.planOrder;
            if (furthest && order < furthest->planOrder)
                problems.push_back("phase " + std::to_string(positionNumber(phase.position)) + "'s ‘" + story.title
                    + "’ is listed before phase " + std::to_string(positionNumber(furthest->phase)) + "'s ‘"
                    + furthest->title + "’");
            if (furthest ? order > furthest->planOrder : order >= 0)
                furthest = FurthestPlannedStory{order, story.title, phase.position};
        }
    }
    Check check{problems.empty(), "Phases are ordered by dependency.", std::nullopt};
    if (!problems.empty())
        check.answer = "In the plan's order " + joinedProposalTexts(problems, "; ") +
                       ": a later phase an earlier one waits on?";
    else if (!notes.empty())
        check.answer = joinedProposalTexts(notes, ". ") + ".";
    return check;
}

} // namespace quorl
