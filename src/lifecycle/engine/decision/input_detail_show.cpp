#include "lifecycle/engine/decision/input_detail_reads.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/surface_load.h"
#include "record/queries/work_queries.h"
#include "record/setup/surface.h"
#include "record/types/option.h"
#include "record/types/subtask.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>

namespace quorl {

namespace decision {

namespace {

constexpr const char *showMissing = "The show behind this input is missing from the record.";

std::vector<InputDetail::Step> showTrail(StoreSession &session, const Show &show, const Item &story,
                                         const std::vector<Subtask> &subtasks, Date now)
{
    std::vector<InputDetail::Step> trail;
    if (!story.isStory() || subtasks.empty())
        return trail;
    const std::vector<Show> shows = showsOfStory(session, story.id);
    for (const Subtask &subtask : subtasks) {
        if (show.subtaskID == subtask.id) {
            trail.push_back({subtask.what, "now", true});
            return trail;
        }
        const Show *signing = nullptr;
        for (const Show &earlier : shows)
            if (earlier.subtaskID == subtask.id && earlier.verdict && signsOff(*earlier.verdict))
                signing = &earlier;
        if (!signing || !signing->verdictAt)
            continue;
        std::string meta = std::string(signing->verdict == ShowVerdict::directionRight ? "direction's right" : "approved")
                         + " " + LifecycleTime::day(*signing->verdictAt, now);
        if (const auto surface = session.fetch<Surface>(signing->surfaceID))
            meta += " on " + surface->name;
        trail.push_back({subtask.what, meta, false});
    }
    // A show naming a subtask the story does not have has no step of its own.
    if (!show.subtaskID)
        trail.push_back({"The whole story", "now", true});
    return trail;
}

std::string shownLine(const Show &show, const Surface &surface, Date now)
{
    if (surface.kind == SurfaceKind::phone && show.install && show.installAt) {
        const std::string ago = LifecycleTime::ago(*show.installAt, now);
        switch (*show.install) {
        case InstallResult::installing:
            return "installing since " + ago;
        case InstallResult::installed:
            return "installed " + ago;
        case InstallResult::failed:
            return "install failed " + ago;
        }
    }
    return "shown " + LifecycleTime::ago(show.shownAt, now);
}

std::string showAfter(InputKind kind, const std::string &role, const Subtask *shown, const std::vector<Subtask> &subtasks)
{
    if (kind == InputKind::direction)
        return "Your direction goes to the " + role + ".";
    if (!shown)
        return "Then review and the story gate follow.";
    std::int64_t highest = shown->position;
    for (const Subtask &subtask : subtasks)
        highest = std::max(highest, subtask.position);
    if (shown->position < highest)
        return "Then the " + role + " goes on to the next subtask.";
    return "Then the " + role + " builds the rest; review and the story gate follow without you.";
}

// What waits on this verdict: the stopped conversation, then the next show
// on the same surface.
std::vector<std::string> showWaiting(StoreSession &session, const Input &input, const Show &show, const Surface &surface)
{
    std::vector<std::string> waiting;
    if (input.holdsUp)
        if (const auto role = roleWordOf(session, *input.holdsUp))
            waiting.push_back("the " + *role + ", stopped for your verdict");
    const SurfaceLoad load = surfaceLoad(session, surface.id);
    std::vector<Show> line = load.showing;
    line.insert(line.end(), load.queued.begin(), load.queued.end());
    const auto here = std::find_if(line.begin(), line.end(), [&show](const Show &entry) { return entry.id == show.id; });
    if (here == line.end() || here + 1 == line.end())
        return waiting;
    const Show &next = *(here + 1);
    if (next.subtaskID)
        if (const auto subtask = session.fetch<Subtask>(*next.subtaskID)) {
            waiting.push_back(subtask->what + ", next on " + surface.name);
            return waiting;
        }
    if (const auto story = session.fetch<Item>(next.storyID))
        waiting.push_back(story->title + ", next on " + surface.name);
    return waiting;
}

} // namespace

std::vector<InputDetail::Choice> choicesOf(StoreSession &session, const QUuid &about, const std::string &recommendedTag)
{
    std::vector<InputDetail::Choice> choices;
    for (const Option &option : optionsOf(session, about))
        choices.push_back({option.id, option.title, option.detail,
                           option.recommended ? std::optional<std::string>(recommendedTag) : std::nullopt});
    return choices;
}

std::string waitingBehind(const std::vector<std::string> &waiting)
{
    if (waiting.empty())
        return {};
    std::string joined;
    for (const std::string &entry : waiting)
        joined += (joined.empty() ? "" : "; ") + entry;
    return " Waiting behind it: " + joined + ".";
}


ShowDraft showPage(StoreSession &session, const Common &common, Date now)
{
    const Input &input = common.input;
    const auto show = session.fetch<Show>(input.aboutID);
    if (!show)
        throw QuorlError(showMissing);
    const auto story = session.fetch<Item>(show->storyID);
    if (!story)
        throw QuorlError(showMissing);
    const auto surface = session.fetch<Surface>(input.surfaceID.value_or(show->surfaceID));
    if (!surface)
        throw QuorlError(showMissing);
    const std::vector<Subtask> subtasks = subtasksOfStory(session, story->id);
    const auto shownAt = std::find_if(subtasks.begin(), subtasks.end(),
                                      [&show](const Subtask &subtask) { return show->subtaskID == subtask.id; });
    const Subtask *shown = shownAt == subtasks.end() ? nullptr : &*shownAt;
    const std::string role = roleWordOf(session, show->conversationID).value_or("developer");
    const auto place = placeIn(session, *story);

    InputDetail detail;
    detail.kind = input.kind;
    if (!story->isStory())
        detail.context = "A prototype for " + story->title + " · judged for direction only";
    else if (!shown)
        detail.context = joinedParts({"The whole story", story->title, place});
    else
        detail.context = joinedParts({"Subtask " + std::to_string(positionNumber(shown->position)) + " of "
                + std::to_string(subtasks.size()) + " of " + story->title,
            place});
    detail.trail = showTrail(session, *show, *story, subtasks, now);
    detail.options = choicesOf(session, show->id, "the " + role + "'s lean");

    using Verdict = InputDetail::Verdict;
    const Verdict redirect{"Redirect…", InputVerdict::redirect, true, false, Verdict::Style::plain, {}, {}};
    if (input.kind == InputKind::direction && !detail.options.empty()) {
        for (const auto &choice : detail.options)
            detail.verdicts.push_back(
                {choice.title, InputVerdict::directionRight, false, false, Verdict::Style::plain, {}, choice.id});
        detail.verdicts.push_back(redirect);
    } else if (input.kind == InputKind::direction) {
        detail.verdicts = {{"Direction's right", InputVerdict::directionRight, false, false, Verdict::Style::good, {}, {}},
                           redirect};
    } else {
        detail.verdicts = {{"Approve", InputVerdict::approved, false, false, Verdict::Style::good, {}, {}},
                           {"Send back…", InputVerdict::sentBack, true, false, Verdict::Style::plain, {}, {}}};
    }
    detail.after = showAfter(input.kind, role, shown, subtasks) + waitingBehind(showWaiting(session, input, *show, *surface));

    detail.why = whyIn(session, input, common.first, surface->name);
    detail.place = ShowPlace::of(*show, *surface, session);
    detail.questions = routedIn(session, story->id, now);

    detail.kicker = joinedParts({std::string(inputKindWord(input.kind)), "on " + surface->name,
                                 shownLine(*show, *surface, now), common.estimate});
    detail.kickerSymbol = surfaceSymbol(surface->kind);
    detail.title = shown ? shown->what : story->title;
    detail.holding = common.holding;
    detail.whySymbol = common.holding ? "hand.raised" : "clock";
    detail.checksHeading = input.kind == InputKind::direction ? "What to judge" : "What to check";
    detail.checksText = show->whatToCheck;
    if (shown && !shown->notJudge.empty())
        detail.notJudge = shown->notJudge;
    if (!detail.options.empty())
        detail.optionsHeading = "Your direction";
    detail.byline = "Shown by the " + role + " on " + story->title;
    detail.commit = show->commitSHA.substr(0, 7);
    detail.conversation = show->conversationID;
    detail.remote = surface->remote;
    return {std::move(detail), *show, *story};
}

} // namespace decision

} // namespace quorl
