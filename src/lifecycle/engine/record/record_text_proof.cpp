#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/position_number.h"

namespace quorl {
namespace {

template<typename T, typename F>
std::string joinedEntries(const std::vector<T> &records, F entry)
{
    std::string text;
    for (const T &record : records)
        text += (text.empty() ? "" : ", ") + entry(record);
    return text;
}

std::string orWord(const std::string &text, std::string_view word)
{
    return text.empty() ? std::string(word) : text;
}

} // namespace

std::string subtaskText(StoreSession &session, const QUuid &id)
{
    const std::optional<Subtask> subtask = session.fetch<Subtask>(id);
    if (!subtask)
        failMissingRecord("subtask", id);
    const std::optional<Item> story = session.fetch<Item>(subtask->storyID);
    const std::optional<Show> show = latestShow(session, subtask->storyID, subtask->id);
    TextLines lines;
    lines.add("# Subtask " + std::to_string(positionNumber(subtask->position)) + " of "
        + (story ? story->title : std::string("a missing story")));
    lines.add("");
    lines.add("- id: " + idText(subtask->id));
    lines.add("- story: " + idText(subtask->storyID));
    lines.add("- " + subtaskLine(session, *subtask));
    lines.add("- state: " + showState(show));
    if (show)
        lines.add("- latest show: " + idText(show->id) + " at " + commitPrefix(show->commitSHA));
    return lines.joined();
}

std::string testText(StoreSession &session, const QUuid &id)
{
    const std::optional<ProjectTest> test = session.fetch<ProjectTest>(id);
    if (!test)
        failMissingRecord("test", id);
    TextLines lines;
    lines.add("# Test: " + test->name);
    lines.add("");
    lines.add("- id: " + idText(test->id));
    lines.add("- kind: " + test->kind + " \u00B7 status: " + std::string(rawValue(test->status))
              + (test->gate == GateKind::release ? " \u00B7 named in the release gate" : ""));
    lines.add("- command: `" + test->command + "`" + (test->cwd ? " in " + *test->cwd : std::string()));
    lines.add("- proves: " + test->proves.value_or("not said yet"));
    const std::string scopes = joinedEntries(scopesOfTest(session, test->id), [](const Scope &scope) {
        return scope.name + " (" + std::string(rawValue(scope.kind)) + ")";
    });
    lines.add("- scopes: " + orWord(scopes, "none: it runs at release only"));
    if (test->expectedMs)
        lines.add("- expected: " + std::to_string(*test->expectedMs) + " ms");
    if (test->atOnce)
        lines.add("- at once: " + std::to_string(*test->atOnce) + " run" + (*test->atOnce == 1 ? "" : "s")
                  + " of this test at the same time");
    const std::string stories =
        joinedEntries(storiesSelectingTest(session, test->id), [](const Item &story) { return story.title; });
    if (!stories.empty())
        lines.add("- selected by: " + stories);
    const std::string runs = joinedEntries(runsOfTest(session, test->id, 5), [](const GateRunTest &run) {
        std::string entry(rawValue(run.result));
        if (run.durationMs)
            entry += " " + std::to_string(*run.durationMs) + " ms";
        return entry;
    });
    if (!runs.empty())
        lines.add("- recent runs: " + runs);
    return lines.joined();
}

std::string scopeText(StoreSession &session, const QUuid &id)
{
    const std::optional<Scope> scope = session.fetch<Scope>(id);
    if (!scope)
        failMissingRecord("scope", id);
    TextLines lines;
    lines.add("# Scope: " + scope->name);
    lines.add("");
    lines.add("- id: " + idText(scope->id));
    lines.add("- kind: " + std::string(rawValue(scope->kind)));
    lines.add("- paths: "
              + orWord(joinedEntries(pathsOfScope(session, scope->id), [](const ScopePath &path) { return path.pattern; }),
                       "none"));
    lines.add("- shows on: "
              + orWord(joinedEntries(surfacesOfScope(session, scope->id), [](const Surface &surface) { return surface.name; }),
                       "no surface"));
    lines.add("- tests: " + orWord(joinedEntries(testsOfScope(session, scope->id), [](const ProjectTest &test) {
                                       return test.name + " (" + std::string(rawValue(test.status)) + ")";
                                   }),
                                   "none"));
    return lines.joined();
}

} // namespace quorl
