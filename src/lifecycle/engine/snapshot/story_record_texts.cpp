#include "lifecycle/engine/snapshot/story_record_texts.h"

#include "conversations/lifecycle/work_format.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/store_enum.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/run_words.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

constexpr const char *storyTextDot = " · ";

// "phase 2 · planned", or the word alone without a phase.
std::string storyPhased(const StoryEntry &story, const std::string &word)
{
    if (!story.phase)
        return word;
    return "phase " + std::to_string(positionNumber(*story.phase)) + storyTextDot + word;
}

std::string storyTextDate(const std::optional<Date> &date)
{
    return date ? WorkFormat::date(*date) : std::string();
}

std::string storyColumnWord(StoryColumn column)
{
    switch (column) {
    case StoryColumn::unallocated:
        return "unallocated";
    case StoryColumn::planned:
        return "planned";
    case StoryColumn::next:
        return "next";
    case StoryColumn::inProgress:
        return "in progress";
    case StoryColumn::done:
        return "done";
    case StoryColumn::history:
        return "history";
    case StoryColumn::proposed:
        return "proposed";
    }
    return "";
}

} // namespace

std::string StoryRecordTexts::note(const StoryEntry &story, const std::optional<std::string> &gateNote)
{
    switch (story.column) {
    case StoryColumn::unallocated:
        return "unallocated";
    case StoryColumn::planned:
    case StoryColumn::next:
    case StoryColumn::inProgress:
        return storyPhased(story, storyColumnWord(story.column));
    case StoryColumn::done:
        return "merged " + storyTextDate(story.mergedAt) + (gateNote ? storyTextDot + *gateNote : std::string());
    case StoryColumn::history:
        return "on main " + storyTextDate(story.reachedMain);
    case StoryColumn::proposed:
        return storyPhased(story, "draft");
    }
    return "";
}

std::string StoryRecordTexts::where(const StoryEntry &story, const WorkSnapshot &snapshot)
{
    if (const std::optional<std::string> place = snapshot.place(story))
        return *place;
    if (story.column != StoryColumn::unallocated)
        return "main";
    return "unallocated · " + std::string(rawValue(story.priority));
}

std::string StoryRecordTexts::subtaskMeta(const SubtaskEntry &subtask)
{
    std::vector<std::string> parts = {subtask.surface.value_or("no surface")};
    if (subtask.prototype)
        parts.emplace_back("prototype");
    if (subtask.signedOffAt)
        parts.push_back("approved " + WorkFormat::date(*subtask.signedOffAt));
    else if (subtask.shownAt && subtask.waiting)
        parts.push_back("shown " + WorkFormat::clock(*subtask.shownAt) + " · your "
                        + (*subtask.waiting == InputKind::direction ? "direction" : "look"));
    else if (subtask.focus)
        parts.emplace_back("next");
    return joinedText(parts, storyTextDot);
}

std::string StoryRecordTexts::subtaskSymbol(const SubtaskEntry &subtask)
{
    if (subtask.signedOffAt)
        return "checkmark";
    if (subtask.waiting)
        return inputKindSymbol(*subtask.waiting);
    return subtask.focus ? "circle.dotted" : "circle";
}

std::string StoryRecordTexts::gateTrailing(const StoryEntry &story)
{
    if (story.tests.empty())
        return "no tests";
    std::string text = WorkFormat::count(std::int64_t(story.tests.size()), "test");
    if (const std::optional<double> seconds = WorkSnapshot::seconds(story.tests))
        text += storyTextDot + WorkFormat::minutes(*seconds);
    return text;
}

std::string StoryRecordTexts::subtasksTrailing(const StoryEntry &story)
{
    const auto approved = std::count_if(story.subtasks.begin(), story.subtasks.end(),
                                        [](const SubtaskEntry &subtask) { return subtask.signedOffAt.has_value(); });
    return std::to_string(approved) + " of " + std::to_string(story.subtasks.size()) + " approved";
}

std::string StoryRecordTexts::kicker(const StoryEntry &story, const WorkSnapshot &snapshot)
{
    const std::optional<std::string> place = snapshot.place(story);
    switch (story.column) {
    case StoryColumn::unallocated:
        return "Story · unallocated · " + std::string(rawValue(story.priority)) + " priority";
    case StoryColumn::inProgress:
        return "Story · " + place.value_or("on main") + " · in progress";
    case StoryColumn::history:
        return "Story · on main " + storyTextDate(story.reachedMain);
    case StoryColumn::planned:
    case StoryColumn::next:
    case StoryColumn::done:
    case StoryColumn::proposed:
        return "Story · " + (place ? *place + storyTextDot : std::string()) + storyColumnWord(story.column);
    }
    return "Story";
}

QCoro::Task<std::optional<std::string>> StoryRecordTexts::gateNote(StoryEntry story,
                                                                    std::shared_ptr<ProjectStore> store)
{
    if (!story.merged())
        co_return std::nullopt;
    const QUuid id = story.id;
    auto latest = store->perform([id](StoreSession &session) { return latestGateRun(session, GateKind::story, id); });
    const std::optional<GateRun> run = co_await std::move(latest);
    if (!run || !run->result)
        co_return std::nullopt;
    const QUuid runID = run->id;
    auto counting = store->perform([runID](StoreSession &session) { return testsOfGateRun(session, runID).size(); });
    const std::size_t count = co_await std::move(counting);
    std::string note = WorkFormat::count(std::int64_t(count), "test") + " " + std::string(outcomeWord(gateRunOutcome(*run)))
                       + " on " + run->commitSHA.substr(0, 7);
    co_return note;
}

QCoro::Task<std::optional<std::string>> StoryRecordTexts::gateLast(StoryEntry story,
                                                                    std::shared_ptr<ProjectStore> store)
{
    const QUuid id = story.id;
    auto latest = store->perform([id](StoreSession &session) { return latestGateRun(session, GateKind::story, id); });
    const std::optional<GateRun> run = co_await std::move(latest);
    if (!run)
        co_return std::nullopt;
    co_return "Last run: " + std::string(outcomeWord(gateRunOutcome(*run))) + " on " + run->commitSHA.substr(0, 7);
}

} // namespace quorl
