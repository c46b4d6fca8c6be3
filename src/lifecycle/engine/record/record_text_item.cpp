#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/story_progress.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/note.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {
namespace {

std::string resolutionWords(const std::optional<Resolution> &resolution)
{
    if (!resolution)
        return "unresolved, in Planning";
    return *resolution == Resolution::planned ? "planned: its outcome is written up" : "won't do";
}

std::string becomesLine(const std::optional<ItemShape> &becomes)
{
    if (!becomes)
        return "- becomes: pending. Propose what it becomes";
    if (*becomes == ItemShape::epic)
        return "- becomes: an epic. The person set it; propose an epic and its stories";
    return "- becomes: a story. The person set it; propose a story";
}

std::string prototypeLine(PrototypeWish wish)
{
    switch (wish) {
    case PrototypeWish::optional:
        return "- prototype: optional. Build one where a picture settles a question faster than words";
    case PrototypeWish::required:
        return "- prototype: required. Show one, and have its direction approved, before proposing the outcome";
    case PrototypeWish::none:
        return "- prototype: none. The person does not want one for this";
    }
    return {};
}

std::string outcomeLine(StoreSession &session, const Item &item)
{
    if (!item.outcome)
        return "- outcome: not proposed yet";
    const std::string name = item.outcomeName.value_or("");
    std::string line = "- outcome: ";
    if (*item.outcome == ItemShape::epic) {
        const std::vector<OutcomeStory> stories = outcomeStoriesOf(session, item.id);
        std::string titles;
        for (std::size_t index = 0; index < stories.size(); ++index)
            titles += (index > 0 ? "; " : "") + stories[index].title;
        line += "an epic, \u2018" + name + "\u2019, of " + std::to_string(stories.size()) + " stories: " + titles;
    } else {
        line += "a story, \u2018" + name + "\u2019";
    }
    return line + (item.signedOffAt ? " \u00B7 signed off by the person: write it up"
                                    : " \u00B7 proposed, awaiting the person's sign-off");
}

void addFacts(TextLines &lines, StoreSession &session, const Item &item)
{
    lines.add("- id: " + idText(item.id));
    std::string priority = "- priority: " + std::string(rawValue(item.priority)) + " \u00B7 source: "
        + std::string(rawValue(item.sourceKind));
    if (item.sourceCount >= 2)
        priority += " (seen " + std::to_string(item.sourceCount) + " times)";
    lines.add(priority);
    if (item.isStory())
        lines.add("- stage: " + stageLabel(storyStage(session, item.id)));
    else
        lines.add("- resolution: " + resolutionWords(item.resolution));
    if (item.planItemID)
        if (const std::optional<Item> from = session.fetch<Item>(*item.planItemID))
            lines.add("- from the item: " + from->title + " (" + idText(from->id) + ")");
    if (item.focus)
        lines.add("- focus: " + *item.focus);
    if (!item.resolution) {
        lines.add(becomesLine(item.becomes));
        lines.add(prototypeLine(item.prototype));
        lines.add(outcomeLine(session, item));
    }
    if (item.epicID)
        if (const std::optional<Epic> epic = session.fetch<Epic>(*item.epicID)) {
            std::string line = "- epic: " + epic->title + " (" + idText(epic->id) + ")";
            if (item.phaseID)
                if (const std::optional<Phase> phase = session.fetch<Phase>(*item.phaseID))
                    line += " \u00B7 phase " + std::to_string(positionNumber(phase->position)) + ": " + phase->name;
            lines.add(line);
        }
    const std::vector<Scope> scopes = scopesOfItem(session, item.id);
    std::string touches;
    std::vector<QUuid> scopeIDs;
    for (const Scope &scope : scopes) {
        touches += (touches.empty() ? "" : ", ") + scope.name + " (" + std::string(rawValue(scope.kind)) + ")";
        scopeIDs.push_back(scope.id);
    }
    lines.add("- touches: " + (scopes.empty() ? std::string("no scopes yet") : touches));
    if (!scopes.empty()) {
        std::string names;
        for (const ProjectTest &test : candidateTests(session, scopeIDs))
            names += (names.empty() ? "" : ", ") + test.name;
        lines.add("- test candidates from what it touches: " + (names.empty() ? std::string("none") : names));
    }
    if (item.environmentID)
        if (const std::optional<Environment> environment = session.fetch<Environment>(*item.environmentID))
            lines.add("- environment: " + environmentLine(*environment));
}

void addDescription(TextLines &lines, const Item &item)
{
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(item.body);
    if (!item.resolution) {
        lines.section("Description");
        lines.add(trimmed.empty() ? "Blank: the person has given a title alone." : trimmed);
        return;
    }
    if (trimmed.empty())
        return;
    lines.add("");
    lines.add(trimmedOfLineBreaks(item.body));
}

void addWriteUp(TextLines &lines, StoreSession &session, const Item &item)
{
    const std::vector<Epic> epics = epicsOfPlan(session, item.id);
    const std::vector<Item> stories = storiesOfPlan(session, item.id);
    if (epics.empty() && stories.empty())
        return;
    lines.section("What the write-up has written");
    for (const Item &story : stories)
        lines.add("- story: " + story.title + " (" + idText(story.id) + ") \u00B7 "
                  + stageLabel(storyStage(session, story.id)));
    for (const Epic &epic : epics)
        lines.add("- epic: " + epic.title + " (" + idText(epic.id) + ") \u00B7 " + planState(session, epic));
}

std::vector<Subtask> addSubtasks(TextLines &lines, StoreSession &session, const Item &item)
{
    lines.section("Subtasks");
    std::vector<Subtask> subtasks = subtasksOfStory(session, item.id);
    if (subtasks.empty())
        lines.add("None: nothing visual to approve before the build.");
    for (std::size_t index = 0; index < subtasks.size(); ++index) {
        const Subtask &subtask = subtasks[index];
        lines.add(std::to_string(index + 1) + ". " + subtaskLine(session, subtask) + " \u00B7 "
                  + showState(latestShow(session, item.id, subtask.id)) + " \u00B7 id " + idText(subtask.id));
    }
    return subtasks;
}

void addTests(TextLines &lines, StoreSession &session, const Item &item)
{
    lines.section("Tests");
    const std::vector<StoryTest> rows = storyTestsOfStory(session, item.id);
    if (rows.empty())
        lines.add("No test set yet.");
    for (const StoryTest &row : rows) {
        const std::optional<ProjectTest> test = session.fetch<ProjectTest>(row.testID);
        if (!test)
            continue;
        std::string line = "- " + test->name + " (" + test->kind + ", " + std::string(rawValue(test->status))
            + ") \u2014 " + (row.selected ? "selected" : "trimmed");
        if (row.reason)
            line += ": " + oneLine(*row.reason);
        lines.add(line + " \u00B7 id " + idText(test->id));
    }
}

void addShows(TextLines &lines, StoreSession &session, const Item &item, const std::vector<Subtask> &subtasks)
{
    const std::vector<Show> shows = showsOfStory(session, item.id);
    if (shows.empty())
        return;
    lines.section("Shows");
    for (const Show &show : shows) {
        std::string what = item.isStory() ? "The story" : "The item";
        for (std::size_t index = 0; index < subtasks.size(); ++index)
            if (show.subtaskID == subtasks[index].id)
                what = "Subtask " + std::to_string(index + 1);
        const std::optional<Surface> surface = session.fetch<Surface>(show.surfaceID);
        std::string where = surface ? surface->name : "a surface";
        if (show.address)
            where += " (" + *show.address + ")";
        lines.add("- " + what + " on " + where + " at " + commitPrefix(show.commitSHA) + ": "
                  + oneLine(show.whatToCheck) + " \u2014 " + showState(show) + (show.reopenedAt ? " (reopened)" : "")
                  + " \u00B7 id " + idText(show.id));
    }
}

// A story waits on the person also through its shows and the questions its
// conversations asked; any other item only through inputs about itself.
std::vector<Input> openInputsOf(StoreSession &session, const Item &item)
{
    return item.isStory() ? storyProgress(session, item.id).openInputs : inputsAbout(session, item.id, true);
}

} // namespace

std::string itemText(StoreSession &session, const QUuid &id)
{
    const std::optional<Item> found = session.fetch<Item>(id);
    if (!found)
        failMissingRecord("item", id);
    const Item &item = *found;
    TextLines lines;
    lines.add("# " + std::string(item.isStory() ? "Story" : "Item") + ": " + item.title);
    lines.add("");
    addFacts(lines, session, item);
    addDescription(lines, item);
    if (!item.resolution) {
        const std::vector<ItemFinding> findings = findingsOfItem(session, item.id);
        if (!findings.empty()) {
            lines.section("Findings");
            for (const ItemFinding &finding : findings)
                lines.add("- " + finding.text);
        }
    }
    if (!item.isStory())
        addWriteUp(lines, session, item);
    const std::vector<Subtask> subtasks = addSubtasks(lines, session, item);
    addTests(lines, session, item);
    if (item.isStory())
        if (const std::optional<GateRun> run = latestGateRun(session, GateKind::story, item.id)) {
            lines.add("");
            lines.add("Last story gate: " + runLine(*run));
        }
    addShows(lines, session, item, subtasks);
    addWaiting(lines, openInputsOf(session, item));
    const std::vector<Question> questions = openQuestionsAbout(session, item.id);
    if (!questions.empty()) {
        lines.section("Open questions");
        for (const Question &question : questions)
            lines.add(questionLine(question));
    }
    addNotes(lines, session, item.id);
    return lines.joined();
}

} // namespace quorl
