#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_opening.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/project_store.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/sql_value.h"
#include "record/types/epic.h"

#include <string_view>

namespace quorl {

namespace {

namespace fs = std::filesystem;

std::string folderText(const std::string &path)
{
    std::string text = path;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::string LifecycleEngine::shellWord(const std::string &text)
{
    static constexpr std::string_view safe =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:@%+=,";
    // Every byte of a non-ASCII scalar falls outside the set, so checking
    // bytes is checking scalars.
    if (!text.empty() && text.find_first_not_of(safe) == std::string::npos)
        return text;
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

QCoro::Task<std::string> LifecycleEngine::releaseInstructions(Release release, Environment environment,
                                                              std::optional<WorkspaceProcess::Run> setup)
{
    const EngineRecord store = m_store;
    const RecordLookups records = lookups();
    const std::string version = release.version.value_or("");
    const std::string worktree = folderText(environment.path);
    const std::string branch = environment.branch.value_or("release/" + version);
    const std::string base = release.baseCommit.value_or("").substr(0, 7);

    std::vector<std::string> lines;
    lines.push_back("You run release " + version + " from start to finish, in this worktree (" + worktree + ") on "
                    + branch + ", made from main at " + base + ". Quorl does nothing more with it until you call "
                    "released.");
    if (setup && setup->failed())
        lines.push_back("The worktree's setup FAILED (" + setup->failure() + "); log at "
                        + environment.setupLogPath.value_or("") + ". Tell the person in a line: it is a project "
                        "setup bug.");
    lines.push_back("");
    lines.push_back("1. Merge each epic's branch in this order, each as a merge commit (git merge --no-ff <branch>):");
    const QUuid releaseID = release.id;
    auto linking = store->perform([releaseID](StoreSession &session) { return epicsOfRelease(session, releaseID); });
    const std::vector<ReleaseEpic> links = co_await std::move(linking);
    for (const ReleaseEpic &link : links) {
        auto requiring = records.require<Epic>(link.epicID);
        const Epic epic = co_await std::move(requiring);
        auto placing = this->environment(epic);
        const std::optional<Environment> place = co_await std::move(placing);
        const std::string epicBranch = place && place->isLive() && place->branch
                                           ? *place->branch
                                           : std::string("no branch: its environment is gone");
        lines.push_back("   " + std::to_string(link.position) + ". " + epic.title + " \u00b7 epic "
                        + storedUUID(epic.id).substr(0, 8) + " \u00b7 " + epicBranch);
    }
    lines.push_back("   A conflict is yours: read_record the epics on each side first and keep what each meant. Only "
                    "when their intents clash, ask the coordinator of the epic (ask, route coordinator, with epic).");
    auto planning = releasePlan();
    const ReleasePlan plan = co_await std::move(planning);
    std::string tests;
    if (plan.tests.empty()) {
        tests = "the release gate has no approved tests yet; ask the project manager (ask, route project_manager).";
    } else {
        std::vector<std::string> names;
        for (const ProjectTest &test : plan.tests)
            names.push_back(test.name);
        tests = joinedText(names, ", ") + ".";
    }
    lines.push_back("2. Run the release tests with run_gate, kind release: " + tests
                    + " Fix on this branch what the merge broke and run them again; Quorl writes you each result.");
    lines.push_back("3. Deploy once the tests are green. If main has moved past " + base
                    + ", merge it in and run the tests again first.");

    auto deploying =
        store->perform([releaseID](StoreSession &session) { return deploymentsOfRelease(session, releaseID); });
    const std::vector<Deployment> deployments = co_await std::move(deploying);
    const std::string none = "   It goes to no deployment: main and its tag only.";
    if (deployments.empty()) {
        if (release.deploys == ReleaseDeploys::word)
            lines.push_back("   It deploys on the person's word: it has no deployments, so ask them in one line (ask, "
                            "route person, needed now) before you call released: the tests are green, main moves to "
                            "it.");
        lines.push_back(none);
    } else {
        if (release.deploys == ReleaseDeploys::green) {
            lines.push_back("   It deploys when its tests pass: deploy without asking.");
        } else {
            std::vector<std::string> names;
            for (const Deployment &deployment : deployments)
                names.push_back(deployment.name);
            lines.push_back("   It deploys on the person's word: before the first deploy, ask them in one line (ask, "
                            "route person, needed now): the tests are green, it goes to "
                            + joinedText(names, " and ") + ". Deploy only on their yes.");
        }
        lines.push_back("   For each deployment in order, run its deploy, then its smoke, in your shell with these "
                        "variables set:");
        WorkspaceWorktrees::Environment place;
        place.index = int(environment.index);
        place.path = fs::path(worktree);
        place.branch = environment.branch.value_or("");
        place.project = m_project;
        place.ports = environment.ports;
        std::map<std::string, std::string> variables = place.variables();
        variables["QUORL_RELEASE_VERSION"] = version;
        std::vector<std::string> assignments;
        for (const auto &[name, value] : variables)
            assignments.push_back(name + "=" + shellWord(value));
        lines.push_back("   export " + joinedText(assignments, " "));
        for (const Deployment &deployment : deployments) {
            std::string folder = worktree;
            if (deployment.cwd && deployment.cwd->starts_with("/"))
                folder = *deployment.cwd;
            else if (deployment.cwd && !deployment.cwd->empty())
                folder = worktree + "/" + *deployment.cwd;
            lines.push_back("   - " + deployment.name + ", in " + folder
                            + ", with QUORL_DEPLOYMENT=" + shellWord(deployment.name));
            lines.push_back("     deploy: " + deployment.deployCommand);
            lines.push_back("     smoke: "
                            + deployment.smokeCommand.value_or(
                                "none: nothing checks what it deployed, so say so in a line"));
        }
    }
    lines.push_back("4. When every epic is merged, the tests are green and every deployment deployed and smoked, "
                    "commit what is left and call released. Quorl checks nothing is half merged and every epic is "
                    "in, then moves main to this commit, tags v"
                    + version + ", deletes the release's and the epics' branches and closes this worktree.");
    lines.push_back("");
    lines.push_back("A failure is yours to deal with here: retry it, fix it on this branch, or ask. What only the "
                    "person can fix (credentials, a service down), tell them in a line and stop. If the epics should "
                    "go out separately, say so: the person stops the release and changes its list. Never change an "
                    "epic's branch or a deployment's commands.");
    co_return joinedText(lines, "\n");
}

QCoro::Task<void> LifecycleEngine::startReleaseAgent(QUuid releaseID, std::optional<WorkspaceProcess::Run> setup)
{
    const EngineRecord store = m_store;
    auto requiring = lookups().require<Release>(releaseID);
    const Release release = co_await std::move(requiring);
    std::optional<Environment> environment;
    if (release.environmentID) {
        auto fetching = store->fetch<Environment>(*release.environmentID);
        environment = co_await std::move(fetching);
    }
    if (!environment || !environment->isLive() || !release.version)
        throw QuorlError("Release " + release.version.value_or("") + " has no worktree to run in.");
    auto building = releaseInstructions(release, *environment, setup);
    const std::string instructions = co_await std::move(building);

    if (const auto live = runtime(release.agentConversationID)) {
        deliver(AgentMessage::quorl(AgentMessageKind::release,
                                    "Release " + *release.version
                                        + " started again after a stop, on a new branch from main: what you did on "
                                          "the last one is gone.\n\n"
                                        + instructions)
                    .text(),
                live->id());
        co_return;
    }

    const LifecycleRecordText texts(store);
    auto recording = texts.release(releaseID);
    const std::string record = co_await std::move(recording);
    ConversationOpening opening;
    opening.role = ConversationRole::releaseAgent;
    opening.record = record + "\n\n## Now\n\n" + instructions;
    auto skilling = skillText(ConversationRole::releaseAgent);
    opening.skill = co_await std::move(skilling);
    auto opening_ = open(ConversationRole::releaseAgent, ConversationAbout{ConversationAboutKind::release, releaseID},
                         fs::path(environment->path), std::move(opening), "Release " + *release.version);
    const std::shared_ptr<ConversationRuntime> opened = co_await std::move(opening_);
    const QUuid conversationID = opened->id();
    auto job = store->perform([releaseID, conversationID](StoreSession &session) {
        setReleaseAgent(session, releaseID, conversationID);
    });
    co_await std::move(job);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::keepReleaseAgent(Release release)
{
    if (runtime(release.agentConversationID))
        co_return;
    std::optional<std::string> why;
    try {
        auto starting = startReleaseAgent(release.id, std::nullopt);
        co_await std::move(starting);
    } catch (...) {
        why = errorDescription(std::current_exception());
    }
    if (!why)
        co_return;
    auto warning = warnOnce(EventSubjectKind::release, release.id, "Its release agent could not start: " + *why,
                            std::nullopt);
    co_await std::move(warning);
}

} // namespace quorl
