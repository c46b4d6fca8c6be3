#include "lifecycle/engine/environments/isolation_proof.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"

#include <QUuid>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr const char *dot = " \u00B7 ";

bool endedCleanly(const std::optional<WorkspaceProcess::Run> &run)
{
    return run && run->status == 0 && !run->timedOut && !run->cancelled && !run->stalled;
}

struct Checks {
    std::vector<std::string> held;
    std::vector<std::string> failed;
};

void compare(const std::string &what, const std::optional<std::string> &a, const std::optional<std::string> &b,
             Checks &proof, bool required)
{
    if (a && b) {
        if (*a == *b)
            proof.failed.push_back("both environments use the same " + what + " " + *a);
        else
            proof.held.push_back(what + " differ (" + *a + dot + *b + ")");
    } else if (a || b) {
        proof.failed.push_back("only one environment names its " + what);
    } else if (required) {
        proof.failed.push_back("neither environment names its " + what
                               + ": set quorl.portBase and quorl.portStride, or print QUORL_PORTS= from the setup "
                                 "command");
    }
}

std::vector<std::string> envFiles(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code failure;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".env"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Begun work: once its first environment is being made, the proof finishes
// through the record it took, or takes back what it made when the record
// closed while one was being made, so no throwaway environment outlives it.
QCoro::Task<IsolationProof> LifecycleEngine::proveIsolation()
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store.forBegunWork();
    auto loading = loadCommands();
    const ProjectCommands commands = co_await std::move(loading);
    const std::string mark = QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toLower().toStdString();

    std::vector<CreatedEnvironment> made;
    std::exception_ptr creationFailure;
    for (const char *letter : {"a", "b"}) {
        try {
            auto creating = createEnvironment("isolation-" + std::string(letter) + "-" + mark, std::nullopt,
                                              std::nullopt, std::nullopt, commands);
            made.push_back(co_await std::move(creating));
        } catch (...) {
            creationFailure = std::current_exception();
            break;
        }
    }
    if (creationFailure) {
        for (const CreatedEnvironment &created : made) {
            try {
                auto closing = closeEnvironment(created.environment, "Isolation proof is done.", true);
                co_await std::move(closing);
            } catch (...) {
                // The creation's error is the one the person needs to see.
            }
        }
        std::rethrow_exception(creationFailure);
    }

    const Environment &a = made[0].environment;
    const Environment &b = made[1].environment;
    Checks proof;
    proof.held.push_back("environments " + std::to_string(a.index) + " and " + std::to_string(b.index)
                         + " at separate worktrees");
    if (!commands.setupCommand) {
        proof.failed.push_back(
            "no setup command: nothing makes an environment its own (set it in the Environments window)");
    } else {
        bool clean = true;
        for (const CreatedEnvironment &created : made) {
            if (endedCleanly(created.setup))
                continue;
            clean = false;
            std::string entry = "setup failed in environment " + std::to_string(created.environment.index);
            if (created.setup)
                entry += " (" + created.setup->failure() + ")";
            entry += "; log at " + created.environment.setupLogPath.value_or("");
            proof.failed.push_back(entry);
        }
        if (clean)
            proof.held.push_back("setup ran in both");
    }
    compare("ports", a.ports, b.ports, proof, true);
    compare("stack", a.stack, b.stack, proof, false);
    compare("simulator", a.simulator, b.simulator, proof, false);
    if (const std::vector<std::string> files = envFiles(a.path); !files.empty())
        proof.held.push_back("env files copied into each worktree (" + joinedText(files, ", ") + ")");

    // Every environment is closed and looked at whatever the one before did,
    // so no throwaway worktree, stack or port outlives the proof.
    for (const CreatedEnvironment &created : made) {
        const Environment &environment = created.environment;
        const std::string n = std::to_string(environment.index);
        try {
            auto closing = closeEnvironment(environment, "Isolation proof is done.", true);
            const EnvironmentClosure closure = co_await std::move(closing);
            if (closure.closed && !closure.left.empty())
                proof.failed.push_back("closing environment " + n + " left " + joinedText(closure.left, "; "));
            else if (!closure.closed)
                proof.failed.push_back("environment " + n + " could not be closed: " + joinedText(closure.left, "; "));
        } catch (...) {
            proof.failed.push_back("environment " + n + " could not be closed: "
                                   + errorDescription(std::current_exception()));
        }
        std::error_code unknown;
        if (fs::exists(environment.path, unknown))
            proof.failed.push_back("the worktree of environment " + n + " is still at " + environment.path);
        if (!environment.ports)
            continue;
        try {
            auto probing = listeners(*environment.ports);
            const std::vector<std::string> found = co_await std::move(probing);
            if (found.empty())
                proof.held.push_back("nothing listens on " + *environment.ports + " after the close");
            else
                proof.failed.push_back("still listening on " + *environment.ports + " after the close: "
                                       + joinedText(found, ", "));
        } catch (...) {
            proof.failed.push_back("listeners on " + *environment.ports + " could not be looked for after the close: "
                                   + errorDescription(std::current_exception()));
        }
    }

    const bool proven = proof.failed.empty();
    if (proven)
        proof.held.push_back("both closed with nothing left");
    const std::string why = joinedText(proven ? proof.held : proof.failed, "; ");
    auto recording = store->transaction([proven, why](StoreSession &session) {
        Finding finding = quorl::recordFinding(session, proven ? FindingKind::optimisation : FindingKind::cleanup,
                                        proven ? "Isolation proven" : "Isolation not proven", why, "environments",
                                        std::nullopt);
        return proven ? quorl::findingDone(session, finding.id) : finding;
    });
    Finding finding = co_await std::move(recording);
    IsolationProof result{std::move(proof.held), std::move(proof.failed), std::move(finding)};
    if (AppModel *session = model(); session && session->record() == m_store)
        startDetached(session->refreshProjectSetup({}), session->sharedLog());
    // A closed record's keeper has stopped and reads nothing any more.
    if (m_stretches && m_store.isOpen())
        m_stretches->reloadSoon();
    co_return result;
}

} // namespace quorl
