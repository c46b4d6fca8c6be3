#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/merge_outcome.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/build_review_operations.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The one warning the story gate's evidence earns, if any. A gate that is
// not green does not block the merge: the phase and epic gates catch it.
std::optional<std::string> evidenceWarning(const std::optional<GateRun> &run, const std::string &tip)
{
    if (!run)
        return "Merged with no story gate run.";
    if (!run->result)
        return "Merged with the story gate still running.";
    if (*run->result == GateResult::red)
        return "Merged with the story gate red.";
    if (*run->result == GateResult::aborted)
        return "Merged with the story gate aborted.";
    if (run->commitSHA != tip)
        return "Tests ran on an earlier commit (" + run->commitSHA.substr(0, 7) + ") than the one merging ("
               + tip.substr(0, 7) + ").";
    return std::nullopt;
}

} // namespace

// Nothing changes in git or the record before the merge itself, but for
// the show warning; after it the story's commits stand on the target
// whatever follows, and a rerun finds them merged and completes the record.
QCoro::Task<MergeOutcome> LifecycleEngine::merge(QUuid storyID, Party by)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store;
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    const RecordLookups records = lookups();

    auto requiring = records.require<Item>(storyID);
    const Item story = co_await std::move(requiring);
    const std::string title = inQuotes(story.title);
    if (!story.isStory())
        throw QuorlError(title + " is not a story.");
    auto reading = store->perform([storyID](StoreSession &session) {
        return completionsOf(session, StageSubject::story(storyID), false);
    });
    const std::vector<StageCompletion> completions = co_await std::move(reading);
    if (std::any_of(completions.begin(), completions.end(), [](const StageCompletion &done) {
            return done.stage == Stage::story(StoryStage::merged);
        }))
        throw QuorlError(title + " is already merged.");
    auto locating = environment(story);
    const std::optional<Environment> place = co_await std::move(locating);
    if (!place)
        throw QuorlError(title + " has not been picked up; there is nothing to merge.");
    auto heading = git(place->path, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(heading);
    auto showing = warnApprovedShowMoved(storyID, head);
    co_await std::move(showing);
    if (!place->branch)
        throw QuorlError(title + "s environment has no branch.");
    const std::string branch = *place->branch;
    auto tipping = git(project, {"rev-parse", "--verify", "refs/heads/" + branch});
    const std::string tip = co_await std::move(tipping);

    std::string into;
    fs::path checkout = project;
    if (!story.epicID) {
        auto naming = worktrees.defaultBranch(project);
        into = co_await std::move(naming);
    } else {
        auto requiringEpic = records.require<Epic>(*story.epicID);
        const Epic epic = co_await std::move(requiringEpic);
        auto finding = epicEnvironment(epic, "its stories merge into its branch");
        const Environment epicPlace = co_await std::move(finding);
        if (!epicPlace.branch)
            throw QuorlError(inQuotes(epic.title) + "s environment has no branch.");
        into = *epicPlace.branch;
        checkout = epicPlace.path;
    }

    std::string commit;
    auto checking = worktrees.isMerged(project, branch, into);
    if (co_await std::move(checking)) {
        auto reading = git(project, {"rev-parse", "--verify", "refs/heads/" + into});
        commit = co_await std::move(reading);
    } else {
        auto merging = story.epicID ? worktrees.mergeStory(branch, into, checkout)
                                    : worktrees.mergeIntoMain(branch, project);
        const WorkspaceWorktrees::MergeOutcome merged = co_await std::move(merging);
        switch (merged.kind) {
        case WorkspaceWorktrees::MergeOutcome::Kind::merged:
            commit = merged.head;
            break;
        case WorkspaceWorktrees::MergeOutcome::Kind::conflicts:
            throw QuorlError("Merging " + branch + " into " + into + " conflicts in " + joinedText(merged.conflicts, ", ")
                             + "; nothing was merged. Merge " + into
                             + " into the story branch in its worktree, resolve and commit, then merge again.");
        case WorkspaceWorktrees::MergeOutcome::Kind::alreadyMerged: {
            auto reading = git(checkout, {"rev-parse", "HEAD"});
            commit = co_await std::move(reading);
            break;
        }
        }
    }

    auto judging = store->perform(
        [storyID](StoreSession &session) { return latestGateRun(session, GateKind::story, storyID); });
    const std::optional<GateRun> run = co_await std::move(judging);
    std::vector<std::string> warnings;
    if (std::optional<std::string> warning = evidenceWarning(run, tip))
        warnings.push_back(std::move(*warning));
    auto recording = store->perform([storyID, warnings, tip, commit, by](StoreSession &session) {
        for (const std::string &warning : warnings)
            quorl::warn(session, EventSubjectKind::story, storyID, warning, tip);
        return quorl::merge(session, storyID, commit, by);
    });
    co_await std::move(recording);
    if (story.epicID) {
        auto announcing = announceMerge(story, *story.epicID, into, commit);
        co_await std::move(announcing);
    }
    auto closing = closeEnvironmentAfterWork(*place, "Its story is merged.",
                                             WarnedSubject{EventSubjectKind::story, storyID}, tip);
    std::optional<EnvironmentClosure> closed = co_await std::move(closing);
    if (m_stretches)
        m_stretches->reloadSoon();
    MergeOutcome outcome{into, commit, warnings, std::move(closed)};
    co_return outcome;
}

} // namespace quorl
