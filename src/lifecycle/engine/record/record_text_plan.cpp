#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/prototype.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>

namespace quorl {
namespace {

struct PlannedStoryGroup {
    std::string title;
    std::string proves;
    std::optional<QUuid> phaseID;
    std::vector<const Item *> stories;
};

std::string joinedWith(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index)
        text += (index > 0 ? std::string(separator) : std::string()) + parts[index];
    return text;
}

std::vector<PlannedStoryGroup> groups(const std::vector<Phase> &phases, const std::vector<Item> &stories)
{
    std::vector<PlannedStoryGroup> result;
    for (const Phase &phase : phases) {
        PlannedStoryGroup group{
            "Phase " + std::to_string(positionNumber(phase.position)) + ": " + phase.name, phase.proves, phase.id, {}};
        for (const Item &story : stories)
            if (story.phaseID == phase.id)
                group.stories.push_back(&story);
        result.push_back(std::move(group));
    }
    PlannedStoryGroup loose{"No phase", {}, std::nullopt, {}};
    for (const Item &story : stories) {
        const bool placed = story.phaseID && std::any_of(phases.begin(), phases.end(), [&story](const Phase &phase) {
                                return phase.id == *story.phaseID;
                            });
        if (!placed)
            loose.stories.push_back(&story);
    }
    if (!loose.stories.empty())
        result.push_back(std::move(loose));
    return result;
}

std::string testsLine(StoreSession &session, const QUuid &storyID)
{
    std::vector<std::string> selected;
    std::vector<std::string> trimmed;
    for (const StoryTest &row : storyTestsOfStory(session, storyID)) {
        const std::optional<ProjectTest> test = session.fetch<ProjectTest>(row.testID);
        if (!test)
            continue;
        std::string entry = test->name;
        if (row.reason)
            entry += " (" + oneLine(*row.reason) + ")";
        (row.selected ? selected : trimmed).push_back(std::move(entry));
    }
    std::string line = "Tests: " + (selected.empty() ? std::string("none") : joinedWith(selected, ", "));
    if (!trimmed.empty())
        line += "; trimmed: " + joinedWith(trimmed, ", ");
    return line;
}

void addStory(TextLines &lines, StoreSession &session, const Item &story, bool ids)
{
    lines.add("");
    lines.add("### " + story.title + (ids ? " \u00B7 id " + idText(story.id) : ""));
    if (ids && story.isStory())
        lines.add("Stage: " + stageLabel(storyStage(session, story.id)));
    if (story.focus)
        lines.add("Focus: " + *story.focus);
    std::vector<std::string> scopes;
    for (const Scope &scope : scopesOfItem(session, story.id))
        scopes.push_back(scope.name);
    lines.add("Touches: " + (scopes.empty() ? std::string("nothing named") : joinedWith(scopes, ", ")));
    lines.add(testsLine(session, story.id));
    const std::vector<Subtask> subtasks = subtasksOfStory(session, story.id);
    if (subtasks.empty()) {
        lines.add("Subtasks: none");
        return;
    }
    lines.add("Subtasks:");
    for (std::size_t index = 0; index < subtasks.size(); ++index)
        lines.add(std::to_string(index + 1) + ". " + subtaskLine(session, subtasks[index])
                  + (ids ? " \u00B7 id " + idText(subtasks[index].id) : ""));
}

} // namespace

std::string planText(StoreSession &session, const QUuid &epicID, bool ids, bool heading)
{
    const std::optional<Epic> epic = session.fetch<Epic>(epicID);
    if (!epic)
        failMissingRecord("epic", epicID);
    TextLines lines;
    if (heading) {
        lines.add("# Plan: " + epic->title);
        lines.add("");
    }
    if (!epic->paragraph.empty()) {
        lines.add(trimmedOfLineBreaks(epic->paragraph));
        lines.add("");
    }
    if (!epic->leavesOut.empty()) {
        lines.add("Leaves out: " + trimmedOfLineBreaks(epic->leavesOut));
        lines.add("");
    }
    const std::vector<Phase> phases = phasesOfEpic(session, epicID);
    const std::vector<Item> stories = storiesOfEpic(session, epicID);
    for (const PlannedStoryGroup &group : groups(phases, stories)) {
        lines.add("");
        lines.add("## " + group.title + (ids && group.phaseID ? " \u00B7 id " + idText(*group.phaseID) : ""));
        if (!group.proves.empty())
            lines.add("Proves: " + oneLine(group.proves));
        for (const Item *story : group.stories)
            addStory(lines, session, *story, ids);
    }
    return lines.joined();
}

std::optional<std::string> prototypeLines(StoreSession &session, const std::vector<QUuid> &itemIDs)
{
    std::vector<std::string> lines;
    for (const QUuid &itemID : itemIDs)
        for (const Prototype &prototype : prototypesOfItem(session, itemID, false)) {
            std::string line = "- " + prototype.path + " ("
                + (prototype.mode == PrototypeMode::worktree ? "worktree" : "scratch") + ")";
            if (prototype.surfaceID)
                if (const std::optional<Surface> surface = session.fetch<Surface>(*prototype.surfaceID))
                    line += " on " + surface->name;
            if (prototype.settled)
                line += ": settled " + oneLine(*prototype.settled);
            lines.push_back(std::move(line));
        }
    if (lines.empty())
        return std::nullopt;
    return joinedWith(lines, "\n");
}

} // namespace quorl
