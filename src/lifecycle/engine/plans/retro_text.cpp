#include "lifecycle/engine/plans/retro_text.h"

#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/vocabulary/one_line.h"
#include "record/queries/person_queries.h"
#include "record/types/phase.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/work_queries.h"

#include <algorithm>
#include <chrono>

namespace quorl {
namespace {

// Whole units, the fraction dropped.
std::string whole(double value)
{
    return std::to_string(static_cast<std::int64_t>(value));
}

double secondsBetween(Date from, Date to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

QCoro::Task<RetroText> RetroText::read(std::shared_ptr<ProjectStore> store, QUuid epic, Date asOf)
{
    const LifecycleRecordText texts(store);
    auto recording = texts.epic(epic);
    std::string record = co_await std::move(recording);
    auto gathering = store->perform([epic, asOf](StoreSession &session) {
        RetroText gathered;
        const std::vector<Item> stories = storiesOfEpic(session, epic);
        for (const Item &story : stories)
            for (const quorl::Note &note : notesAbout(session, story.id, false))
                gathered.notes.push_back({story.title, note.text});
        gathered.totals = stretchTotalsOfEpic(session, epic, asOf);
        const auto addRuns = [&](const QUuid &subject) {
            for (GateRun &run : gateRunsFor(session, subject))
                gathered.gateRuns.push_back(std::move(run));
        };
        addRuns(epic);
        for (const Phase &phase : phasesOfEpic(session, epic))
            addRuns(phase.id);
        for (const Item &story : stories)
            addRuns(story.id);
        gathered.events = eventsFor(session, epic);
        for (const Item &story : stories)
            for (Event &event : eventsFor(session, story.id))
                gathered.events.push_back(std::move(event));
        return gathered;
    });
    RetroText gathered = co_await std::move(gathering);
    gathered.epicRecord = std::move(record);
    co_return gathered;
}

std::optional<std::string> RetroText::gateLine(GateKind kind, const std::vector<GateRun> &runs)
{
    std::vector<double> durations;
    std::int64_t green = 0;
    for (const GateRun &run : runs) {
        if (run.kind != kind || !run.finishedAt)
            continue;
        durations.push_back(secondsBetween(run.startedAt, *run.finishedAt));
        green += run.result == GateResult::green;
    }
    if (durations.empty())
        return std::nullopt;
    std::sort(durations.begin(), durations.end());
    // For an even count this is the upper of the two middle runs.
    const double median = durations[durations.size() / 2];
    return "- " + std::string(rawValue(kind)) + " gate: ran " + std::to_string(durations.size()) + " times, "
           + std::to_string(green) + " green, median " + whole(median) + " s";
}

std::string RetroText::text() const
{
    std::vector<std::string> lines{epicRecord, "", "## Retro notes", ""};
    for (const Note &note : notes)
        lines.push_back("- " + note.story + ": " + oneLine(note.text));
    lines.insert(lines.end(), {"", "## Measurements", ""});
    for (const StretchKind kind : allCases<StretchKind>())
        if (const double spent = totals[kind]; spent > 0)
            lines.push_back("- " + std::string(rawValue(kind)) + ": " + whole(spent / 60) + " min");
    const TokenCount &tokens = totals.tokens;
    if (!tokens.isZero())
        lines.push_back("- tokens: " + std::to_string(tokens.total()) + " (" + std::to_string(tokens.input)
                        + " sent, " + std::to_string(tokens.output) + " generated, " + std::to_string(tokens.cacheRead)
                        + " read from cache, " + std::to_string(tokens.cacheWrite) + " written to cache)");
    for (const GateKind kind : allCases<GateKind>())
        if (auto line = gateLine(kind, gateRuns))
            lines.push_back(std::move(*line));
    for (const Event &event : events)
        if (event.kind == EventKind::warning || event.kind == EventKind::rePlan)
            lines.push_back("- " + std::string(rawValue(event.kind)) + ": " + event.detail.value_or(""));
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index)
            text += '\n';
        text += lines[index];
    }
    return text;
}

} // namespace quorl
