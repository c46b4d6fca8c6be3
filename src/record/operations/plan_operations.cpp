#include "record/operations/plan_operations.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/store_session.h"
#include "record/types/token_count.h"

#include <string>

namespace quorl {

namespace {

std::string quoted(const Epic &epic)
{
    return "\u2018" + epic.title + "\u2019";
}

} // namespace

std::optional<Input> submitPlan(StoreSession &session, const QUuid &epicID, const QUuid &by,
                                std::optional<std::int64_t> minutes)
{
    return session.transaction([&]() -> std::optional<Input> {
        Epic epic = session.require<Epic>(epicID);
        if (epic.buildStartedAt)
            throw QuorlError(quoted(epic) + "'s build has started; its coordinator changes the plan.");
        if (!epic.planHash)
            throw QuorlError(quoted(epic) + " has no plan yet: write it with write_plan, then send it.");
        if (epic.planOutOfDateAt) {
            epic.planOutOfDateAt.reset();
            epic = session.updateRow(epic);
        }
        if (epic.signedOffAt)
            return std::nullopt;
        for (Input &input : inputsAbout(session, epicID, true)) {
            if (input.kind == InputKind::greenLight)
                return std::move(input);
        }
        return openInputRow(session,
                            Input(InputKind::greenLight, epicID, std::nullopt, std::nullopt, session.now(),
                                  Party::conversation(by), minutes, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt));
    });
}

Epic signOffPlanRow(StoreSession &session, const QUuid &epicID)
{
    Epic epic = session.require<Epic>(epicID);
    if (!epic.planHash)
        throw QuorlError(quoted(epic) + " has no plan to sign off yet.");
    if (epic.planOutOfDateAt)
        throw QuorlError(quoted(epic)
                         + "'s plan is out of date: its stories changed. Its planner updates the plan before it can "
                           "be signed off.");
    const auto waiting = firstLive<Input>(session, "kind = 'green_light' AND about_id = ? AND answered_at IS NULL",
                                          "created_at, id", {sqlUUID(epicID)});
    if (!waiting) {
        if (epic.signedOffAt)
            throw QuorlError(quoted(epic) + "'s plan is already signed off.");
        throw QuorlError(quoted(epic) + "'s plan is not waiting for your sign-off.");
    }
    answerInputRow(session, waiting->id, InputVerdict::greenLight, std::nullopt);
    recordOnEpic(session, EventKind::verdict, epicID, std::string("signed off"));
    recordOnEpic(session, EventKind::greenLight, epicID, epic.planHash);
    if (epic.buildStartedAt)
        return epic;
    epic.signedOffAt = session.now();
    return session.updateRow(epic);
}

Epic signOffEpic(StoreSession &session, const QUuid &epicID)
{
    return session.transaction([&] { return signOffPlanRow(session, epicID); });
}

Epic startBuildRow(StoreSession &session, const QUuid &epicID)
{
    Epic epic = session.require<Epic>(epicID);
    if (epic.buildStartedAt)
        throw QuorlError(quoted(epic) + "'s build has already started.");
    if (!epic.signedOffAt)
        throw QuorlError(quoted(epic) + "'s plan is not signed off; sign it off before the build starts.");
    epic.buildStartedAt = session.now();
    const auto highest = session.database().queryInt("SELECT MAX(queue_order) FROM epics WHERE deleted_at IS NULL", {});
    // The largest integer has no number after it: the build shares that
    // place and, started later, still queues after the epic holding it.
    epic.queueOrder = saturatingAdd(highest.value_or(0), 1);
    Epic stored = session.updateRow(epic);
    recordOnEpic(session, EventKind::verdict, epicID, std::string("build started"));
    completeIfNeeded(session, Stage::epic(EpicStage::proposal), epicID, Party::person());
    for (const Item &story : storiesOfEpic(session, epicID)) {
        if (story.resolution != Resolution::story)
            continue;
        if (!liveCompletion(session, Stage::story(StoryStage::draft), story.id))
            completeRow(session, Stage::story(StoryStage::draft), story.id, Party::person());
        settleSubtasks(session, story.id);
    }
    return stored;
}

Epic startBuild(StoreSession &session, const QUuid &epicID)
{
    return session.transaction([&] { return startBuildRow(session, epicID); });
}

Epic signOffAndStartBuild(StoreSession &session, const QUuid &epicID)
{
    return session.transaction([&] {
        signOffPlanRow(session, epicID);
        return startBuildRow(session, epicID);
    });
}

} // namespace quorl
