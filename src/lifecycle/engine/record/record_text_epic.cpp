#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/epic_progress.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/position_number.h"

namespace quorl {
namespace {

std::string dateOrNotYet(const std::optional<Date> &date)
{
    return date ? dateText(*date) : "not yet";
}

} // namespace

std::string epicText(StoreSession &session, const QUuid &id)
{
    const std::optional<Epic> found = session.fetch<Epic>(id);
    if (!found)
        failMissingRecord("epic", id);
    const Epic &epic = *found;
    TextLines lines;
    lines.add("# Epic: " + epic.title);
    lines.add("");
    lines.add("- id: " + idText(epic.id));
    lines.add("- stage: " + stageLabel(currentStage(session, StageSubject::epic(epic.id))));
    lines.add("- plan: " + planState(session, epic)
              + (epic.planHash ? " \u00B7 " + epic.planHash->substr(0, 12) : std::string()));
    lines.add("- signed off: " + dateOrNotYet(epic.signedOffAt) + " \u00B7 build started: "
              + dateOrNotYet(epic.buildStartedAt));
    lines.add("- re-plans: "
              + std::string(epic.coordinatorRePlans ? "signed off automatically, unless they change the epic itself"
                                                    : "each waits for the person's sign-off"));
    if (epic.startsAfterEpicID)
        if (const std::optional<Epic> after = session.fetch<Epic>(*epic.startsAfterEpicID))
            lines.add("- starts after: " + after->title + " is released (" + idText(after->id) + ")");
    if (epic.itemID)
        if (const std::optional<Item> item = session.fetch<Item>(*epic.itemID))
            lines.add("- planned from: " + item->title + " (" + idText(item->id) + ")");
    if (epic.coordinatorConversationID)
        lines.add("- coordinator conversation: " + idText(*epic.coordinatorConversationID));
    if (epic.environmentID)
        if (const std::optional<Environment> environment = session.fetch<Environment>(*epic.environmentID))
            lines.add("- environment: " + environmentLine(*environment));
    lines.add("");
    lines.add(planText(session, epic.id, true, false));
    const EpicProgress progress = epicProgress(session, epic.id);
    addWaiting(lines, progress.openInputs);
    if (progress.latestReleaseRun) {
        lines.add("");
        lines.add("Last release gate: " + runLine(*progress.latestReleaseRun));
    }
    addNotes(lines, session, epic.id);
    if (epic.reportCard) {
        lines.section("Report card");
        lines.add(*epic.reportCard);
    }
    return lines.joined();
}

std::string phaseText(StoreSession &session, const QUuid &id)
{
    const std::optional<Phase> phase = session.fetch<Phase>(id);
    if (!phase)
        failMissingRecord("phase", id);
    const std::optional<Epic> epic = session.fetch<Epic>(phase->epicID);
    TextLines lines;
    lines.add("# Phase " + std::to_string(positionNumber(phase->position)) + ": " + phase->name);
    lines.add("");
    lines.add("- id: " + idText(phase->id));
    lines.add("- epic: " + (epic ? epic->title : std::string("missing")) + " (" + idText(phase->epicID) + ")");
    lines.add("- proves: " + oneLine(phase->proves));
    if (const std::optional<GateRun> run = latestGateRun(session, GateKind::phase, phase->id))
        lines.add("- last phase gate: " + runLine(*run));
    lines.section("Stories");
    for (const Item &story : storiesOfPhase(session, phase->id))
        lines.add("- " + story.title + " \u2014 " + stageLabel(storyStage(session, story.id)) + " \u00B7 id "
                  + idText(story.id));
    return lines.joined();
}

} // namespace quorl
