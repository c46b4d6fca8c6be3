#include "conversations/lifecycle/conversation_lifecycle.h"

#include "conversations/composer/pre_reading.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/lifecycle_rows.h"
#include "conversations/lifecycle/work_format.h"
#include "core/quorl_error.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_segments.h"
#include "record/queries/story_progress.h"
#include "record/setup/project_test.h"
#include "record/setup/surface.h"
#include "record/types/gate_run.h"
#include "record/types/stretch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

namespace quorl {

namespace {

using LifecycleStory = ConversationLifecycle::Story;
using SubtaskRow = ConversationLifecycle::SubtaskRow;
using SurfaceNames = std::map<QUuid, std::string>;

std::string joined(const std::vector<std::string> &parts, const char *separator = " · ")
{
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

std::vector<std::string> withSurface(const std::optional<std::string> &surface, std::vector<std::string> parts)
{
    if (surface)
        parts.insert(parts.begin(), *surface);
    return parts;
}

std::optional<std::string> surfaceName(const SurfaceNames &names, const std::optional<QUuid> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = names.find(*id);
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

std::vector<SubtaskRow> subtaskRows(const StoryProgress &progress, const SurfaceNames &names, Date now,
                                    const QTimeZone &zone)
{
    std::set<QUuid> owed;
    for (const Input &input : progress.openInputs)
        if (input.kind == InputKind::look || input.kind == InputKind::direction)
            owed.insert(input.aboutID);

    std::vector<SubtaskRow> rows;
    bool current = false;
    for (const Subtask &subtask : progress.subtasks) {
        std::vector<Show> shows;
        for (const Show &show : progress.shows)
            if (show.subtaskID == subtask.id)
                shows.push_back(show);
        std::stable_sort(shows.begin(), shows.end(),
                         [](const Show &lhs, const Show &rhs) { return lhs.shownAt < rhs.shownAt; });
        const Show *latest = shows.empty() ? nullptr : &shows.back();
        const std::optional<std::string> surface = surfaceName(names, subtask.surfaceID);

        if (latest && latest->verdict && signsOff(*latest->verdict) && latest->verdictAt) {
            const auto countOf = [&](ShowVerdict verdict) {
                return static_cast<int>(std::count_if(shows.begin(), shows.end(),
                                                      [&](const Show &show) { return show.verdict == verdict; }));
            };
            std::vector<std::string> parts;
            const std::string when = ConversationTime::when(*latest->verdictAt, now, zone);
            parts.push_back(*latest->verdict == ShowVerdict::directionRight ? "direction's right " + when
                                                                             : "approved " + when);
            if (const int redirects = countOf(ShowVerdict::redirect); redirects > 0)
                parts.push_back("redirected " + ConversationTime::times(redirects));
            if (const int sentBacks = countOf(ShowVerdict::sentBack); sentBacks > 0)
                parts.push_back("sent back " + ConversationTime::times(sentBacks));
            rows.push_back({subtask.what, SubtaskRow::State::approved, std::nullopt,
                            joined(withSurface(surface, parts)), std::nullopt});
            continue;
        }
        if (latest && !latest->verdict && owed.contains(latest->id)) {
            const auto input = std::find_if(progress.openInputs.begin(), progress.openInputs.end(),
                                            [&](const Input &each) { return each.aboutID == latest->id; });
            const bool found = input != progress.openInputs.end();
            const InputKind kind = found ? input->kind : InputKind::look;
            const std::string owes = kind == InputKind::direction ? "your direction" : "your look";
            rows.push_back(
                {subtask.what, SubtaskRow::State::yours, kind,
                 joined(withSurface(surface, {"shown " + ConversationTime::when(latest->shownAt, now, zone), owes})),
                 found ? std::optional(input->id) : std::nullopt});
            current = true;
            continue;
        }
        if (current) {
            rows.push_back({subtask.what, SubtaskRow::State::toCome, std::nullopt,
                            joined(withSurface(surface, {"to come"})), std::nullopt});
            continue;
        }
        rows.push_back({subtask.what, SubtaskRow::State::next, std::nullopt, joined(withSurface(surface, {"next"})),
                        std::nullopt});
        current = true;
    }
    return rows;
}

std::optional<InputChipModel> chip(const StoryProgress &progress, const SurfaceNames &names)
{
    std::vector<const Input *> open;
    for (const Input &input : progress.openInputs)
        if (input.isOpen())
            open.push_back(&input);
    if (open.empty())
        return std::nullopt;
    const auto soon = [](const Input &input) { return input.kind == InputKind::answer && !input.holdsUp; };
    const auto pressing = std::find_if(open.begin(), open.end(), [&](const Input *input) { return !soon(*input); });
    const Input &chosen = pressing == open.end() ? *open.front() : **pressing;
    return InputChipModel{chosen.kind, surfaceName(names, chosen.surfaceID), chosen.id, soon(chosen), std::nullopt};
}

std::string median(const std::optional<std::int64_t> &expectedMs)
{
    if (!expectedMs)
        return "–";
    const std::int64_t seconds = *expectedMs / 1000;
    if (*expectedMs < 60000)
        return std::to_string(seconds) + "s";
    std::string text = std::to_string(seconds / 60) + "m";
    if (seconds % 60 != 0)
        text += " " + std::to_string(seconds % 60) + "s";
    return text;
}

// What the story reads before and after its pattern gathering.
struct StoryStart {
    LifecycleStory story;
    std::vector<std::string> scopePaths;
    bool hasScopes = false;
};

StoryStart storyStart(StoreSession &session, const StoryProgress &progress, Date now, const QTimeZone &zone)
{
    SurfaceNames names;
    for (const Surface &surface : session.list<Surface>())
        names.emplace(surface.id, surface.name);
    StoryStart start;
    LifecycleStory &story = start.story;
    story.id = progress.story.id;
    story.segments = StageSegments::story(progress);
    for (const Subtask &subtask : progress.subtasks)
        story.parts.push_back(subtask.what);
    story.subtasks = subtaskRows(progress, names, now, zone);
    story.approved = static_cast<int>(std::count_if(story.subtasks.begin(), story.subtasks.end(), [](const auto &row) {
        return row.state == SubtaskRow::State::approved;
    }));
    story.chip = chip(progress, names);
    if (progress.story.focus && !progress.story.focus->empty())
        story.facts.push_back({"focus", *progress.story.focus});
    std::vector<std::string> scopeNames;
    for (const Scope &scope : scopesOfItem(session, progress.story.id)) {
        scopeNames.push_back(scope.name);
        for (const ScopePath &path : pathsOfScope(session, scope.id))
            start.scopePaths.push_back(path.pattern);
    }
    start.hasScopes = !scopeNames.empty();
    if (start.hasScopes)
        story.facts.push_back({"touches", joined(scopeNames)});
    return start;
}

ConversationLifecycle::Day day(StoreSession &session, const Item &storyItem, Date now, const QTimeZone &zone)
{
    const Date from = now - std::chrono::seconds(86400);
    const double window = std::chrono::duration<double>(now - from).count();
    std::vector<QUuid> subjects{storyItem.id};
    for (const RoleConversation &conversation : conversationsAbout(session, storyItem.id))
        subjects.push_back(conversation.id);
    if (storyItem.developerConversationID)
        subjects.push_back(*storyItem.developerConversationID);
    std::sort(subjects.begin(), subjects.end());
    subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());

    ConversationLifecycle::Day result{from, now, {}, 0};
    for (const QUuid &subject : subjects) {
        for (const Stretch &stretch : stretchesFor(session, subject)) {
            const Date start = std::max(from, stretch.startedAt);
            const Date end = std::min(now, stretch.endedAt.value_or(now));
            if (end <= start)
                continue;
            const double seconds = std::chrono::duration<double>(end - start).count();
            result.spans.push_back({stretch.kind, std::chrono::duration<double>(start - from).count() / window,
                                    seconds / window,
                                    stretchTitle(stretch.kind) + " · " + ConversationTime::span(seconds) + "\n"
                                        + WorkFormat::clock(start, zone) + " – "
                                        + WorkFormat::clock(end, zone)});
        }
    }
    std::stable_sort(result.spans.begin(), result.spans.end(),
                     [](const auto &lhs, const auto &rhs) { return lhs.start < rhs.start; });
    for (const GateRun &run : gateRunsFor(session, storyItem.id))
        if (run.startedAt >= from)
            ++result.gateRuns;
    return result;
}

void finishStory(StoreSession &session, LifecycleStory &story, const Item &storyItem, Date now, const QTimeZone &zone)
{
    const StretchTotals totals = stretchTotalsOfStory(session, storyItem.id, now);
    if (!totals.tokens.isZero())
        story.facts.push_back({"tokens", ConversationLifecycle::tokensRow(totals.tokens)});

    const std::vector<ProjectTest> selected = selectedTestsOfStory(session, storyItem.id);
    std::vector<std::string> trimmed;
    for (const StoryTest &choice : storyTestsOfStory(session, storyItem.id)) {
        if (choice.selected)
            continue;
        const std::optional<ProjectTest> test = session.fetch<ProjectTest>(choice.testID);
        if (!test)
            continue;
        trimmed.push_back(choice.reason ? test->name + ", “" + *choice.reason + "”" : test->name);
    }
    if (!trimmed.empty())
        story.trimmed = "Trimmed: " + joined(trimmed, "; ") + ".";
    double milliseconds = 0;
    for (const ProjectTest &test : selected) {
        story.gate.push_back({test.id, test.name, median(test.expectedMs)});
        if (test.expectedMs)
            milliseconds += static_cast<double>(*test.expectedMs);
    }
    story.gateMinutes = static_cast<int>(std::round(milliseconds / 60000));
    story.day = day(session, storyItem, now, zone);
}

} // namespace

QCoro::Task<ConversationLifecycle::Story> ConversationLifecycle::storyFacts(std::shared_ptr<ProjectStore> store,
                                                                       StoryProgress progress,
                                                                       std::optional<std::filesystem::path> project,
                                                                       Date now, const LifecycleReading &reading)
{
    const QTimeZone zone = reading.zone;
    auto startRead = store->perform(
        [&progress, now, zone](StoreSession &session) { return storyStart(session, progress, now, zone); });
    StoryStart start = co_await startRead;
    LifecycleStory story = std::move(start.story);
    if (project && start.hasScopes && reading.governance) {
        std::string patterns;
        try {
            auto gathering = PreReading::gather(*reading.governance, *project, start.scopePaths);
            const PreReading::Gathered gathered = co_await gathering;
            std::vector<std::string> names;
            for (const GovernanceItem &item : gathered.items)
                if (item.kind == GovernanceKind::patterns)
                    names.push_back(item.name);
            patterns = joined(names);
        } catch (...) {
            patterns = "unreadable: " + errorDescription(std::current_exception());
        }
        if (!patterns.empty())
            story.facts.push_back({"patterns", patterns});
    }
    auto finishing = store->perform([built = std::move(story), item = progress.story, now,
                                     zone](StoreSession &session) mutable {
        finishStory(session, built, item, now, zone);
        return std::move(built);
    });
    LifecycleStory finished = co_await finishing;
    co_return finished;
}

} // namespace quorl
