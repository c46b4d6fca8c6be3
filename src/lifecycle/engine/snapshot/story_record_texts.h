#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class ProjectStore;
struct StoryEntry;
struct SubtaskEntry;
struct WorkSnapshot;

// The texts of one story's record pane and pop-out, built from the work
// snapshot, and the one read behind a merged story's gate verdict.
struct StoryRecordTexts {
    // The header note: "phase 2 · planned", "merged 5 Mar · 4 tests green on
    // abc1234", "on main 5 Mar".
    static std::string note(const StoryEntry &story, const std::optional<std::string> &gateNote);
    // The "where" fact: the epic's place, else "main" once the story has
    // left the unallocated column, else "unallocated · " and its priority.
    static std::string where(const StoryEntry &story, const WorkSnapshot &snapshot);
    // The second line of a subtask's row: "Web · prototype · shown 14:05 ·
    // your direction".
    static std::string subtaskMeta(const SubtaskEntry &subtask);
    // The symbol of a subtask's row: "checkmark" once signed off, else what
    // it waits on, else "circle.dotted" for the focus and "circle".
    static std::string subtaskSymbol(const SubtaskEntry &subtask);
    // The trailing text of the "Story gate" section: "no tests", "3 tests ·
    // ~2 min".
    static std::string gateTrailing(const StoryEntry &story);
    // "k of n approved".
    static std::string subtasksTrailing(const StoryEntry &story);
    // The kicker of the story's pop-out head, by its column.
    static std::string kicker(const StoryEntry &story, const WorkSnapshot &snapshot);

    // "4 tests green on abc1234" for a merged story whose latest story gate
    // run has finished with a result; none otherwise, and nothing is read
    // for a story that is not merged. A failed read is thrown.
    static QCoro::Task<std::optional<std::string>> gateNote(StoryEntry story, std::shared_ptr<ProjectStore> store);
    // "Last run: green on abc1234" by the story's latest story gate run, in
    // the word the gate's report gives it ("running" while it runs); none
    // before its first run. A failed read is thrown.
    static QCoro::Task<std::optional<std::string>> gateLast(StoryEntry story, std::shared_ptr<ProjectStore> store);
};

} // namespace quorl
