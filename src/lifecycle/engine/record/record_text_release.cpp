#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/person_queries.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_stage.h"
#include "record/setup/environment.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/note.h"
#include "record/vocabulary/one_line.h"

namespace quorl {

std::string releaseText(StoreSession &session, const QUuid &id)
{
    const std::optional<Release> release = session.fetch<Release>(id);
    if (!release)
        failMissingRecord("release", id);
    TextLines lines;
    lines.add("# Release " + release->version.value_or("(not started yet)"));
    lines.add("");
    lines.add("- id: " + idText(release->id));
    lines.add("- kind: " + std::string(rawValue(release->kind)) + " \u00B7 deploys "
              + (release->deploys == ReleaseDeploys::word ? "on the person's word" : "when its tests pass"));
    std::string goesTo;
    for (const Deployment &deployment : deploymentsOfRelease(session, release->id))
        goesTo += (goesTo.empty() ? "" : ", ") + deployment.name;
    lines.add("- goes to: " + (goesTo.empty() ? std::string("main and its tag only") : goesTo));
    lines.add("- stage: " + stageLabel(Stage::release(releaseStage(session, release->id))));
    if (release->version)
        lines.add("- branch: release/" + *release->version + ", from main at "
                  + (release->baseCommit ? commitPrefix(*release->baseCommit) : std::string("?")));
    if (release->environmentID)
        if (const std::optional<Environment> environment = session.fetch<Environment>(*release->environmentID))
            lines.add("- environment: " + environmentLine(*environment));
    lines.section("Epics, in merge order");
    for (const ReleaseEpic &entry : epicsOfRelease(session, release->id)) {
        const std::optional<Epic> epic = session.fetch<Epic>(entry.epicID);
        if (!epic)
            continue;
        std::string line = std::to_string(entry.position) + ". " + epic->title + " \u00B7 id " + idText(epic->id);
        if (epic->environmentID)
            if (const std::optional<Environment> environment = session.fetch<Environment>(*epic->environmentID))
                if (environment->branch)
                    line += " \u00B7 branch " + *environment->branch;
        lines.add(line);
        if (!epic->paragraph.empty())
            lines.add("   For: " + oneLine(epic->paragraph));
        if (!epic->leavesOut.empty())
            lines.add("   Leaves out: " + oneLine(epic->leavesOut));
    }
    if (const std::optional<GateRun> run = releaseGateRun(session, release->id)) {
        lines.add("");
        lines.add("Last release gate: " + runLine(*run));
    }
    addNotes(lines, session, release->id);
    return lines.joined();
}

} // namespace quorl
