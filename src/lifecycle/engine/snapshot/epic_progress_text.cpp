#include "lifecycle/engine/snapshot/epic_progress_text.h"

#include "conversations/lifecycle/work_format.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/vocabulary/run_words.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorl {

namespace {

constexpr const char *progressDot = " · ";

std::string progressDecimal(std::int64_t n)
{
    return std::to_string(n);
}

std::string progressAgentTime(const EpicEntry &epic)
{
    return WorkFormat::duration(epic.agentSeconds) + " agent time";
}

std::optional<std::string> progressTokens(const EpicEntry &epic)
{
    if (epic.tokens <= 0)
        return std::nullopt;
    return WorkFormat::tokenCount(epic.tokens) + " tokens";
}

std::optional<std::string> progressCoordinator(const EpicEntry &epic)
{
    if (epic.coordinatorSeconds <= 0)
        return std::nullopt;
    return "coordinator " + WorkFormat::duration(epic.coordinatorSeconds);
}

std::string progressJoined(const std::vector<std::optional<std::string>> &parts)
{
    std::vector<std::string> present;
    for (const std::optional<std::string> &part : parts)
        if (part)
            present.push_back(*part);
    return joinedText(present, progressDot);
}

// "4 tests · ~3 min", the time only when some test has one.
std::string phaseTestsPart(const PhaseEntry &phase)
{
    std::string part = WorkFormat::count(std::int64_t(phase.tests.size()), "test");
    if (const std::optional<double> seconds = WorkSnapshot::seconds(phase.tests))
        part += progressDot + WorkFormat::minutes(*seconds);
    return part;
}

} // namespace

const char *const EpicProgressText::numbersHelp =
    "Agent time and tokens are summed from the epic's stories and its own conversations. Tokens count what the "
    "provider handled: sent, generated, read from and written to the prompt cache. Quorl keeps no cost figure: a "
    "subscription makes one meaningless.";

std::string EpicProgressText::line(const EpicEntry &epic, const WorkSnapshot &snapshot)
{
    const std::vector<StoryEntry> stories = snapshot.storiesOf(epic);
    const auto merged = std::count_if(stories.begin(), stories.end(),
                                      [](const StoryEntry &story) { return story.mergedAt.has_value(); });
    const std::string head =
        progressDecimal(merged) + " of " + progressDecimal(std::int64_t(stories.size())) + " merged";
    switch (epic.column) {
    case EpicColumn::retro:
    case EpicColumn::history:
        return progressJoined({head, progressAgentTime(epic), progressTokens(epic)});
    case EpicColumn::queued: {
        if (epic.tonight)
            return head + progressDot + "runs tonight; inputs wait for the morning";
        const std::optional<EpicEntry> before = snapshot.ahead(epic);
        const std::string start = before ? "starts when " + before->title + " is released" : "starting";
        return progressJoined({head, progressCoordinator(epic), start});
    }
    case EpicColumn::inProgress:
        return progressJoined({head, progressAgentTime(epic), progressTokens(epic),
                               WorkFormat::duration(epic.waitingSeconds) + " waiting for input"});
    case EpicColumn::proposals:
        return progressJoined({head, progressCoordinator(epic)});
    }
    return head;
}

std::string EpicProgressText::kicker(const EpicEntry &epic, const WorkSnapshot &snapshot)
{
    switch (epic.column) {
    case EpicColumn::proposals: {
        if (!epic.planHash)
            return "Epic · proposal";
        const Date written = epic.greenLightInput ? epic.greenLightInput->openedAt : epic.createdAt;
        return "Epic · proposal, written " + WorkFormat::date(written);
    }
    case EpicColumn::queued: {
        if (epic.tonight)
            return "Epic · tonight";
        // Looked at in place, as every queued epic's line asks.
        const std::vector<const EpicEntry *> queued = snapshot.queuedEntries();
        const auto first = std::find_if(queued.begin(), queued.end(),
                                        [](const EpicEntry *entry) { return !entry->tonight; });
        std::string text = "Epic · ";
        text += first != queued.end() && (*first)->id == epic.id ? "next in the queue" : "queued";
        if (epic.buildStartedAt)
            text += ", build started " + WorkFormat::date(*epic.buildStartedAt);
        return text;
    }
    case EpicColumn::inProgress:
        return "Epic · in progress" + (epic.pickedUpAt ? " since " + WorkFormat::date(*epic.pickedUpAt) : std::string());
    case EpicColumn::retro: {
        const std::string standing =
            epic.retroStanding ? noteText(*epic.retroStanding) : std::string("its report card is written");
        return "Epic · ready " + (epic.readyAt ? WorkFormat::date(*epic.readyAt) : std::string()) + progressDot
               + standing;
    }
    case EpicColumn::history:
        return "Epic · ready " + (epic.readyAt ? WorkFormat::date(*epic.readyAt) : std::string());
    }
    return "Epic";
}

std::string EpicProgressText::phaseMeta(const PhaseEntry &phase, const EpicEntry &epic)
{
    if (epic.readyAt)
        return "ready " + WorkFormat::date(*epic.readyAt);
    const std::string tests = phaseTestsPart(phase);
    if (!phase.gate) {
        if (phase.position != 0)
            return "starts when phase " + progressDecimal(phase.position) + "'s gate is green · gate: " + tests;
        return "phase gate: " + tests + progressDot + WorkFormat::merging(std::int64_t(phase.stories.size()));
    }
    const GateRun &gate = *phase.gate;
    if (gate.isRunning())
        return "phase gate running · " + tests;
    const std::string finished = gate.finishedAt ? WorkFormat::date(*gate.finishedAt) : std::string();
    std::string text;
    if (gate.result == GateResult::green)
        text = "phase gate green " + finished;
    else
        text = "phase gate " + std::string(outcomeWord(gateRunOutcome(gate))) + " " + finished;
    return text + progressDot + tests;
}

} // namespace quorl
