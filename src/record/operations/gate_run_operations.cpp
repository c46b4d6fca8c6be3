#include "record/operations/gate_run_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/setup/project_test.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"
#include "record/types/phase.h"

#include <algorithm>

namespace quorl {

EventSubjectKind eventSubjectKind(GateKind kind)
{
    switch (kind) {
    case GateKind::story:
        return EventSubjectKind::story;
    case GateKind::phase:
        return EventSubjectKind::phase;
    case GateKind::epic:
        return EventSubjectKind::epic;
    case GateKind::release:
        return EventSubjectKind::release;
    case GateKind::test:
        break;
    }
    return EventSubjectKind::test;
}

namespace {

std::string gateWords(GateKind kind)
{
    return std::string(rawValue(kind)) + " gate";
}

void requireGateSubject(StoreSession &session, GateKind kind, const QUuid &subjectID)
{
    switch (kind) {
    case GateKind::story:
        if (!session.require<Item>(subjectID).isStory())
            throw QuorlError("A story gate runs on a story.");
        return;
    case GateKind::phase:
        session.require<Phase>(subjectID);
        return;
    case GateKind::epic:
        session.require<Epic>(subjectID);
        return;
    case GateKind::release:
        session.require<Release>(subjectID);
        return;
    case GateKind::test:
        if (session.require<ProjectTest>(subjectID).status != TestStatus::approved)
            throw QuorlError("Run now runs an approved test.");
        return;
    }
}

// Whichever phase turns green last completes the epic's phases stage: every
// phase's latest run must be green, the one just finished included.
void completePhasesIfAllGreen(StoreSession &session, const QUuid &phaseID)
{
    const QUuid epicID = session.require<Phase>(phaseID).epicID;
    const auto phases = phasesOfEpic(session, epicID);
    const bool allGreen = std::all_of(phases.begin(), phases.end(), [&](const Phase &phase) {
        const auto latest = latestGateRun(session, GateKind::phase, phase.id);
        return latest && latest->result == GateResult::green;
    });
    if (allGreen)
        completeIfNeeded(session, Stage::epic(EpicStage::phases), epicID, Party::quorl());
}

void completeProvenStage(StoreSession &session, const GateRun &run)
{
    switch (run.kind) {
    case GateKind::story:
        completeIfNeeded(session, Stage::story(StoryStage::gate), run.subjectID, Party::quorl());
        return;
    case GateKind::phase:
        completePhasesIfAllGreen(session, run.subjectID);
        return;
    case GateKind::epic:
        completeIfNeeded(session, Stage::epic(EpicStage::gate), run.subjectID, Party::quorl());
        return;
    case GateKind::release:
    case GateKind::test:
        return;
    }
}

} // namespace

GateRun startGate(StoreSession &session, GateKind kind, const QUuid &subjectID, const std::string &commit,
                  GateRequester requestedBy)
{
    return session.transaction([&] {
        requireGateSubject(session, kind, subjectID);
        GateRun run = session.insertRow(GateRun(kind, subjectID, commit, requestedBy, session.now()));
        recordEvent(session, EventKind::gateStarted, eventSubjectKind(kind), subjectID, std::nullopt, gateWords(kind),
                    commit);
        return run;
    });
}

GateRun finishGate(StoreSession &session, const QUuid &runID, GateResult result,
                   const std::vector<GateTestOutcome> &tests, const std::optional<std::string> &logPath)
{
    return session.transaction([&] {
        GateRun run = session.require<GateRun>(runID);
        if (!run.isRunning())
            throw QuorlError("This gate run has already finished.");
        run.finishedAt = session.now();
        run.result = result;
        run.logPath = logPath;
        GateRun stored = session.updateRow(run);
        for (const GateTestOutcome &test : tests)
            session.insertRow(GateRunTest(runID, test.testID, test.result, test.durationMs, test.reran));
        recordEvent(session, EventKind::gateFinished, eventSubjectKind(stored.kind), stored.subjectID, std::nullopt,
                    gateWords(stored.kind) + " " + std::string(rawValue(result)), stored.commitSHA);
        if (result == GateResult::green)
            completeProvenStage(session, stored);
        return stored;
    });
}

} // namespace quorl
