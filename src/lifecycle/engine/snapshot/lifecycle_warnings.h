#pragma once

#include "record/setup/project_test.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The rules and wording of the recorded warnings, and the helpers that
// shorten, list and group warning texts. Pure functions of records the
// caller has read; callers store each warning through `warn`, and every
// detail built here is already in the form `warn` stores, so the stored
// events come back as `already` and the same warning is raised once.
struct LifecycleWarnings {
    struct Warning {
        EventSubjectKind subjectKind;
        // The story's id, or the project's for the default branch.
        QUuid subjectID;
        std::string detail;
        std::optional<std::string> commit;

        bool operator==(const Warning &) const = default;
    };

    // One commit on the default branch as git prints it.
    struct MainCommit {
        std::string sha;
        std::string subject;

        bool operator==(const MainCommit &) const = default;
    };

    static std::optional<Warning> buildStarted(const Item &story, const std::vector<ProjectTest> &tests,
                                               const std::vector<Event> &already);
    // `shows` in the store's order; `head` is where the story's work stands.
    static std::vector<Warning> approvedShowMoved(const Item &story, const std::vector<Subtask> &subtasks,
                                                  const std::vector<Show> &shows, const std::string &head,
                                                  const std::vector<Event> &already);
    // Warnings about the default branch are about the project's queue and
    // say "main" whatever the branch is called.
    static std::vector<Warning> changeOnMain(const std::vector<MainCommit> &commits,
                                             const std::set<std::string> &recorded, const QUuid &project,
                                             const std::vector<Event> &already);
    // git log --first-parent --format=%H%x1f%s, one commit a line.
    static std::vector<MainCommit> mainCommits(std::string_view output);

    // "build started with no test set": the detail up to its first
    // " (", ": " or "; ", without trailing full stops, first letter lower.
    static std::string chipText(std::string_view detail);
    // The first `limit` details a line each, then "…and N more".
    static std::string help(const std::vector<std::string> &details, std::size_t limit);
    // Details grouped by chip text, groups in order of first appearance.
    static std::vector<std::vector<std::string>> grouped(const std::vector<std::string> &details);

    // A warning event with exactly this detail is among the events.
    static bool raised(const std::vector<Event> &events, const std::string &detail);
    // The non-empty lines trimmed and joined by single spaces.
    static std::string oneLine(std::string_view text);
};

} // namespace quorl
