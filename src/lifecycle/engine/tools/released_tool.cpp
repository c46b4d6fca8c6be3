#include "lifecycle/engine/tools/released_tool.h"

#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "workspace/workspace_git.h"

#include <sstream>

namespace quorl {

namespace {

namespace fs = std::filesystem;

// The status lines as the agent is shown them: at most five, each with its
// runs of spaces made one.
std::string changedLines(const std::string &status)
{
    std::vector<std::string> kept;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line) && kept.size() < 5;) {
        std::istringstream words(line);
        std::string collapsed;
        for (std::string word; std::getline(words, word, ' ');) {
            if (word.empty())
                continue;
            collapsed += collapsed.empty() ? word : " " + word;
        }
        if (!collapsed.empty())
            kept.push_back(collapsed);
    }
    return joinedText(kept, ", ");
}

struct ReleasedEpic {
    Epic epic;
    // Its environment even when closed, since its branch may be left.
    std::optional<Environment> place;
};

// The release's epics in merge order, each with its environment; an epic
// the record lacks fails the whole read.
QCoro::Task<std::vector<ReleasedEpic>> releasedEpics(std::shared_ptr<ProjectStore> store, QUuid releaseID)
{
    auto job = store->perform([releaseID](StoreSession &session) {
        std::vector<ReleasedEpic> epics;
        for (const ReleaseEpic &link : epicsOfRelease(session, releaseID)) {
            const std::optional<Epic> epic = session.fetch<Epic>(link.epicID);
            if (!epic)
                throw QuorlError("The record has no epic " + storedUUID(link.epicID) + ".");
            std::optional<Environment> place;
            if (epic->environmentID)
                place = session.fetch<Environment>(*epic->environmentID);
            epics.push_back({*epic, place});
        }
        return epics;
    });
    co_return co_await std::move(job);
}

// Answers what could not be cleaned up once the release was out.
QCoro::Task<std::vector<std::string>> finishRelease(std::shared_ptr<LifecycleEngine> engine, Release release,
                                                    std::string head)
{
    const EngineRecord store = engine->store();
    const fs::path project = engine->project();
    WorkspaceWorktrees &worktrees = engine->worktrees();
    if (!release.version)
        throw QuorlError("The release has no version.");
    const std::string version = *release.version;
    const QUuid releaseID = release.id;

    auto moving = worktrees.fastForwardMain(project, head);
    co_await std::move(moving);
    // An earlier call that tagged this head and then failed has done this
    // step already; a tag of the version on any other commit is refused.
    const std::string tag = "v" + version;
    auto listing = LifecycleEngine::git(project, {"tag", "--list", tag});
    const std::string listed = co_await std::move(listing);
    std::optional<std::string> tagged;
    if (listed == tag) {
        auto peeling = LifecycleEngine::git(project, {"rev-parse", "--verify", "refs/tags/" + tag + "^{commit}"});
        tagged = co_await std::move(peeling);
    }
    if (tagged != head) {
        auto tagging = worktrees.tagRelease(project, version, head);
        co_await std::move(tagging);
    }
    auto recording = store->perform([releaseID, head](StoreSession &session) { released(session, releaseID, head); });
    co_await std::move(recording);

    // From here the release is out. What cannot be cleaned up now is left as
    // a finding, and housekeeping closes the environments of released work
    // on its next pass; the steps after it still run.
    std::optional<std::string> leftBehind;
    try {
        auto closing = engine->closeReleaseEnvironment(release, "Its release is out.");
        co_await std::move(closing);
    } catch (...) {
        leftBehind = errorDescription(std::current_exception());
    }
    std::vector<std::string> left;
    if (leftBehind) {
        left.push_back("this worktree");
        auto noting = engine->recordFindingOnce(store, "Release " + version + "'s worktree or branch was left behind",
                                                *leftBehind, release.branch().value_or(project.string()));
        co_await std::move(noting);
    }

    auto reading = releasedEpics(store, releaseID);
    const std::vector<ReleasedEpic> epics = co_await std::move(reading);
    for (const ReleasedEpic &one : epics) {
        const Epic &epic = one.epic;
        const std::optional<Environment> &place = one.place;
        if (!place)
            continue;
        if (place->isLive()) {
            auto closing = engine->closeEnvironmentAfterWork(
                *place, "Its epic is released.", LifecycleEngine::WarnedSubject{EventSubjectKind::epic, epic.id}, head);
            const std::optional<EnvironmentClosure> closure = co_await std::move(closing);
            if (!closure || !closure->closed)
                left.push_back("the worktree of \u2018" + epic.title + "\u2019");
        }
        if (!place->branch)
            continue;
        bool gone = false;
        std::optional<std::string> failed;
        try {
            auto deleting = worktrees.deleteReleasedEpicBranch(project, *place->branch);
            gone = co_await std::move(deleting);
        } catch (...) {
            failed = errorDescription(std::current_exception());
        }
        if (failed) {
            left.push_back(*place->branch);
            auto noting = engine->recordFindingOnce(store, *place->branch + " was not deleted after release " + version,
                                                    *failed, *place->branch);
            co_await std::move(noting);
            continue;
        }
        if (gone)
            continue;
        left.push_back(*place->branch);
        const QUuid epicID = epic.id;
        const std::string text = *place->branch + " was left behind after release " + version
                                 + ": main does not contain its tip, so commits on it did not go out.";
        auto warning = store->perform([epicID, text](StoreSession &session) {
            warn(session, EventSubjectKind::epic, epicID, text, std::nullopt);
        });
        co_await std::move(warning);
    }

    auto deploying =
        store->perform([releaseID](StoreSession &session) { return deploymentsOfRelease(session, releaseID); });
    const std::vector<Deployment> deployments = co_await std::move(deploying);
    for (const Deployment &deployment : deployments) {
        if (deployment.smokeCommand)
            continue;
        auto warning = engine->warnOnce(EventSubjectKind::release, releaseID,
                                        "\u2018" + deployment.name
                                            + "\u2019 has no smoke command: what it deploys is not "
                                              "checked.",
                                        std::nullopt);
        co_await std::move(warning);
    }
    engine->releaseMoved();
    co_return left;
}

} // namespace

QCoro::Task<JSONValue> releasedCall(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments)
{
    const EngineRecord store = engine->store();
    const fs::path project = engine->project();
    WorkspaceWorktrees &worktrees = engine->worktrees();
    const QUuid releaseID = quorl::releaseID(caller, arguments.tool());
    auto requiring = engine->lookups().require<Release>(releaseID);
    const Release release = co_await std::move(requiring);
    const std::string version = release.version.value_or("");
    if (release.isReleased())
        throw QuorlError("released: release " + version + " is already out.");
    if (!release.isUnderWay())
        throw QuorlError("released: this release has not been branched; it waits to start.");
    std::optional<Environment> environment;
    if (release.environmentID) {
        auto fetching = store->fetch<Environment>(*release.environmentID);
        environment = co_await std::move(fetching);
    }
    if (!environment || !environment->isLive() || !environment->branch)
        throw QuorlError("released: the release has no worktree.");
    const fs::path worktree = environment->path;
    const std::string branch = *environment->branch;
    if (WorkspaceGit::operationInProgress(worktree))
        throw QuorlError("released: a merge is still in progress in " + environment->path
                         + "; resolve every path, commit, then call released.");
    auto statusing = LifecycleEngine::git(worktree, {"status", "--porcelain", "--untracked-files=no"});
    const std::string status = co_await std::move(statusing);
    if (!status.empty())
        throw QuorlError("released: " + branch + " has changes not committed in " + environment->path + ": "
                         + changedLines(status) + ". Commit them, then call released.");

    auto reading = releasedEpics(store, releaseID);
    const std::vector<ReleasedEpic> epics = co_await std::move(reading);
    std::vector<std::string> missing;
    for (const ReleasedEpic &one : epics) {
        const Epic &epic = one.epic;
        const std::optional<Environment> &place = one.place;
        if (!place || !place->branch) {
            missing.push_back("\u2018" + epic.title + "\u2019 (no branch)");
            continue;
        }
        auto checking = worktrees.isMerged(project, *place->branch, branch);
        const bool merged = co_await std::move(checking);
        if (!merged)
            missing.push_back("\u2018" + epic.title + "\u2019 (" + *place->branch + ")");
    }
    if (!missing.empty()) {
        throw QuorlError("released: not every epic is in " + branch + ": " + joinedText(missing, ", ")
                         + ". Merge each, run the release tests, then call released.");
    }
    auto naming = worktrees.defaultBranch(project);
    const std::string main = co_await std::move(naming);
    auto containing = worktrees.isMerged(project, main, branch);
    const bool contained = co_await std::move(containing);
    if (!contained)
        throw QuorlError("released: " + main + " has moved since " + branch
                         + " was made, and the branch does not contain it. Merge " + main
                         + " in, run the release tests again, then call released.");
    auto heading = LifecycleEngine::git(worktree, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(heading);

    auto finishing = finishRelease(engine, release, head);
    const std::vector<std::string> left = co_await std::move(finishing);
    // The agent is told what really happened: a worktree or branch that
    // could not go is the person's to look at, not something to retry.
    const std::string cleanedUp = left.empty()
        ? "; its branches and this worktree are gone."
        : "; Quorl could not remove " + joinedText(left, ", ") + ", and noted it for the person.";
    co_return ToolResult({{"release", ToolValue::id(releaseID)},
                          {"commit", ToolValue::text(head)},
                          {"note",
                           ToolValue::text("Release " + version + " is out: " + main + " is at " + head.substr(0, 7)
                                           + ", tagged v" + version + cleanedUp
                                           + " If a conflict came up, leave a retro note on the release "
                                             "(note) on what made it. Nothing else to do.")}});
}

} // namespace quorl
