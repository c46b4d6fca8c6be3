#include "record/operations/plan_submission_operations.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/types/epic.h"
#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/database/live_select.h"
#include "record/vocabulary/one_line.h"
#include "record/queries/person_queries.h"
#include "record/operations/planning_operations.h"
#include "record/store_session.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

void checkWrittenUp(const Item &item, const std::vector<Epic> &epics, const std::vector<Item> &stories)
{
    if (item.outcome == ItemShape::epic) {
        if (epics.size() != 1)
            throw QuorlError("'" + item.title + "' becomes one epic: write it with write_plan, then send it.");
        return;
    }
    if (item.outcome == ItemShape::story) {
        if (!epics.empty() || stories.size() != 1)
            throw QuorlError("'" + item.title + "' becomes one story: write it with write_story, then send it.");
        return;
    }
    if (epics.empty() && stories.empty())
        throw QuorlError("'" + item.title + "' has written nothing yet.");
}

bool hasOpenGreenLight(StoreSession &session, const QUuid &epicID)
{
    const auto open = inputsAbout(session, epicID, true);
    return std::any_of(open.begin(), open.end(),
                       [](const Input &input) { return input.kind == InputKind::greenLight; });
}

Input openGreenLight(StoreSession &session, const QUuid &epicID, const QUuid &by, std::optional<std::int64_t> minutes)
{
    return openInputRow(session, Input(InputKind::greenLight, epicID, std::nullopt, std::nullopt, session.now(),
                                       Party::conversation(by), minutes, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt));
}

void replacePlan(StoreSession &session, Epic epic, const std::string &planHash, const std::string &changes,
                 const QUuid &by, const std::optional<std::string> &previousPlan)
{
    Check::notBlank(changes, "What the re-plan changes");
    epic.planHash = planHash;
    session.updateRow(epic);
    session.insertRow(Event(session.now(), EventKind::rePlan, EventSubjectKind::epic, epic.id, by, std::nullopt,
                            oneLine(changes), previousPlan));
}

} // namespace

SubmittedPlan submitItemPlan(StoreSession &session, const QUuid &itemID, const QUuid &by,
                             std::optional<std::int64_t> minutes)
{
    return session.transaction([&] {
        Item item = session.require<Item>(itemID);
        if (item.resolution && item.resolution != Resolution::planned)
            throw QuorlError("'" + item.title + "' is not a plan being written up.");
        if (!item.signedOffAt)
            throw QuorlError("'" + item.title
                             + "'s outcome is not signed off; the person signs it off before it is written up.");
        const auto epics = epicsOfPlan(session, itemID);
        checkWrittenUp(item, epics, storiesOfPlan(session, itemID));
        std::vector<Input> proposals;
        for (Epic epic : epics) {
            if (epic.buildStartedAt)
                continue;
            if (epic.planOutOfDateAt && epic.planHash) {
                epic.planOutOfDateAt.reset();
                epic = session.updateRow(epic);
            }
            if (!epic.signedOffAt && !hasOpenGreenLight(session, epic.id))
                proposals.push_back(openGreenLight(session, epic.id, by, minutes));
        }
        if (!item.resolution)
            item = resolveRow(session, itemID, Resolution::planned, std::nullopt, Party::conversation(by));
        return SubmittedPlan{std::move(item), std::move(proposals)};
    });
}

Input rePlan(StoreSession &session, const QUuid &epicID, const std::string &planHash, const std::string &changes,
             const QUuid &by, std::optional<std::int64_t> minutes, const std::optional<std::string> &previousPlan)
{
    return session.transaction([&] {
        replacePlan(session, session.require<Epic>(epicID), planHash, changes, by, previousPlan);
        return openGreenLight(session, epicID, by, minutes);
    });
}

Input rePlanGreenLit(StoreSession &session, const QUuid &epicID, const std::string &planHash,
                     const std::string &changes, const QUuid &by, const std::optional<std::string> &previousPlan)
{
    return session.transaction([&] {
        const Epic epic = session.require<Epic>(epicID);
        if (!epic.coordinatorRePlans)
            throw QuorlError("This epic's re-plans wait for the person's sign-off.");
        replacePlan(session, epic, planHash, changes, by, previousPlan);
        const Input opened = openGreenLight(session, epicID, by, std::nullopt);
        Input answered = answerInputRow(session, opened.id, InputVerdict::greenLight, std::string(automaticGreenLight));
        recordOnEpic(session, EventKind::verdict, epicID, "green_light");
        recordOnEpic(session, EventKind::greenLight, epicID, planHash);
        return answered;
    });
}

Input sendBackPlanRow(StoreSession &session, const Input &greenLight, const std::string &note)
{
    recordOnEpic(session, EventKind::verdict, greenLight.aboutID, "sent_back: " + oneLine(note));
    return answerInputRow(session, greenLight.id, InputVerdict::sentBack, note);
}

Input sendBackPlan(StoreSession &session, const QUuid &epicID, const std::string &note)
{
    return session.transaction([&] {
        const auto waiting = firstLive<Input>(session, "kind = 'green_light' AND about_id = ? AND answered_at IS NULL",
                                              "created_at, id", {sqlUUID(epicID)});
        if (!waiting)
            throw QuorlError("This epic has no plan waiting for your sign-off.");
        return sendBackPlanRow(session, *waiting, note);
    });
}

} // namespace quorl
