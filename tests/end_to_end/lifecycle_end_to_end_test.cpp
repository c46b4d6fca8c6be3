#include "real_peers/real_peer_fixture.h"
#include "real_peers/scripted_model_service.h"

#include "app/agents/message_dispatch.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "app/conversations/conversation_runtime.h"
#include "platform/inotify_file_watching.h"
#include "platform/system_activity.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/types/environment.h"
#include "record/types/epic.h"
#include "record/types/phase.h"
#include "record/releases/release.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_queries.h"
#include "record/types/gate_run.h"
#include "record/types/project_test.h"
#include "record/queries/proof_queries.h"
#include "record/types/finding.h"
#include "record/types/event.h"
#include "record/queries/history_queries.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"
#include "shell/application_wiring.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThreadPool>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class NoActivity final : public SystemActivity {
public:
    std::unique_ptr<Hold> begin(const std::string &) override { return std::make_unique<Hold>(); }
};

std::string git(const fs::path &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << "git " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

void write(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The scenario of a small project's lifecycle, role by role, which the
// demo plays too.
JSONValue lifecycleScenario()
{
    std::ifstream file(testSourcePath("end_to_end/lifecycle_scenario.json"));
    return JSONValue::decode(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

// The application as the program wires it, headless, on a small git
// project, with the real bridge and SDK talking to the scripted model
// service (Codex is set up against it too, for the roles that will run on
// it). The real clock runs it: the queue and the agents go at their own
// pace, and the test waits for what a person would see.
class LifecycleEndToEndTest : public RealPeerTest {
protected:
    void SetUp() override
    {
        const RealPeers &peers = RealPeers::installed();
        if (!peers.claudeMissing.empty())
            GTEST_SKIP() << peers.claudeMissing;
        if (!peers.codex)
            GTEST_SKIP() << peers.codexMissing;
        service = std::make_unique<ScriptedModelService>(home() / "service", scenario);
        ASSERT_FALSE(service->address().empty());
        // The agent programs' own settings point them at the service: Quorl
        // passes no base address of its own to them.
        write(claudeConfig() / "settings.json",
              JSONValue::makeObject({{"env", JSONValue::makeObject({{"ANTHROPIC_BASE_URL", service->address()}})}})
                  .encode());
        writeMadeUpClaudeSignIn();
        write(codexHome() / "config.toml",
              "openai_base_url = \"" + service->address() + "/v1\"\nchatgpt_base_url = \"" + service->address()
                  + "/backend-api/\"\ncheck_for_update_on_startup = false\n[analytics]\nenabled = false\n");
        writeMadeUpCodexSignIn();
        makeProject();

        appEnvironment = environment();
        appEnvironment[AppModel::stateDirectoryVariable] = (home() / "state").string();
        appEnvironment["NO_PROXY"] = appEnvironment["no_proxy"] = "127.0.0.1,localhost";
        appEnvironment["ENABLE_TOOL_SEARCH"] = "false";
        // These tests run as root on the build machines, where the agent
        // program refuses the roles' permission mode outside a sandbox it
        // is told of; only the test says so, never Quorl.
        appEnvironment["IS_SANDBOX"] = "1";
        appEnvironment["PATH"] = fs::path(*peers.codex).parent_path().string() + ":" + appEnvironment["PATH"];
        ASSERT_NO_FATAL_FAILURE(start());
    }

    // As the program starts on the project.
    void start()
    {
        AgentResources resources;
        resources.development = QUORL_SOURCE_RESOURCES;
        wiring = std::make_unique<ApplicationWiring>(
            ApplicationWiring::Platform{SystemClock::shared(), activity, watching}, appEnvironment, resources,
            std::vector<std::string>{"quorl", "--project", project().string()});
        AppModel &root = wiring->makeRoot();
        session = root.openSession(project());
        ASSERT_TRUE(session && session->record()) << root.issue().value_or("no session");
    }

    void TearDown() override
    {
        if (wiring)
            quit();
        service.reset();
    }

    fs::path project() const { return home() / "project"; }

    // As the program quits: the shutdown, then what it ended finishes on
    // the next turns of the loop before the model goes.
    void quit()
    {
        wiring->root().shared().terminating = true;
        wiring->root().shutdown();
        QThreadPool::globalInstance()->waitForDone(5000);
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        wiring.reset();
        QCoreApplication::processEvents();
    }

    void makeProject()
    {
        git(project(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git(project(), {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("person@example.com")});
        git(project(), {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("A Person")});
        write(project() / "README.md",
              "# Greeter\n\nGreeter is a small command-line program that greets the person who runs it. What sets "
              "it apart is that it is friendly and fast: it answers at once, in one line.\n");
        write(project() / "greet.sh", "#!/bin/sh\necho \"Hi\"\n");
        write(project() / "test.sh", "#!/bin/sh\n[ \"$(sh greet.sh)\" = \"Hello\" ]\n");
        // Where the environments' worktrees go, how one is set up, and its
        // ports: below the system's ephemeral range, where the scripted
        // service's port lies.
        write(project() / ".quorl" / "project.json",
              JSONValue::makeObject({{"worktreeDirectory", (home() / "worktrees").string()},
                                     {"quorl", JSONValue::makeObject({{"setupCommand", "true"}, {"portBase", 21000}, {"portStride", 10}})}})
                  .encode());
        git(project(), {QStringLiteral("add"), QStringLiteral(".")});
        git(project(), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Start")});
    }

    ProjectStore &store() const { return *session->record(); }

    template<typename Step>
    auto perform(Step step) const
    {
        return runTask(store().perform(std::move(step)));
    }

    // Waits for what the record shows; fails naming what was awaited and
    // the scenario's failures, when the service met any.
    // Empty when the subject's events hold the kinds in this order (other
    // events may come between); otherwise the events as they are.
    std::string kindsInOrder(const QUuid &subject, const std::vector<EventKind> &kinds) const
    {
        const std::vector<Event> events = perform([subject](StoreSession &record) { return eventsFor(record, subject); });
        std::size_t next = 0;
        std::string seen;
        for (const Event &event : events) {
            seen += std::string(rawValue(event.kind)) + " ";
            if (next < kinds.size() && event.kind == kinds[next])
                ++next;
        }
        return next == kinds.size() ? "" : seen;
    }

    bool awaitRecord(const std::string &what, const std::function<bool()> &shown, std::chrono::seconds timeout = 60s)
    {
        if (waitUntil([&] { return shown() || !service->failures().empty(); }, timeout) && service->failures().empty())
            return true;
        std::string failures;
        for (const std::string &failure : service->failures())
            failures += "\n  " + failure;
        std::string waiting;
        for (const Input &input : perform([](StoreSession &record) { return needsYou(record); }))
            waiting += "\n  needs you: " + std::string(rawValue(input.kind));
        for (const Finding &finding : perform([](StoreSession &record) { return findings(record, FindingStatus::open); }))
            waiting += "\n  finding: " + finding.what + " (" + finding.why + ")";
        ADD_FAILURE() << "The record never showed " << what << "." << failures << waiting << "\n  session issue: "
                      << session->issue().value_or("none");
        return false;
    }

    // The person has the project manager add the project's test, adds an
    // idea, has it planned into one epic of two stories, proves the
    // environments keep apart and starts the build; each step as its page
    // does it.
    void planAndStartBuild(std::optional<Epic> &epic, std::vector<Item> &stories)
    {
        ASSERT_TRUE(session->askProjectManager(std::optional<std::string>("Add the greeting test: sh test.sh.")));
        ASSERT_TRUE(awaitRecord("the approved test", [&] {
            const auto tests = perform([](StoreSession &record) { return record.list<ProjectTest>(); });
            return tests.size() == 1 && tests.front().status == TestStatus::approved;
        }));

        // The person adds an idea and starts its planner.
        Item idea("Greeter idea", "A program that greets whoever runs it, by name when it is given one.",
                  ItemPriority::unsorted, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                  PrototypeWish::optional);
        const QUuid item = runTask(store().insert(std::move(idea))).id;
        runTask(session->actions()->startPlanner(item));
        ASSERT_TRUE(awaitRecord("the planner's proposed outcome", [&] {
            const auto found = runTask(store().fetch<Item>(item));
            return found && found->outcomeProposedAt;
        }));

        // The person signs the outcome off; the planner writes the plan and
        // sends it for sign-off.
        runTask(session->actions()->signOff(item));
        ASSERT_TRUE(awaitRecord("the submitted plan", [&] {
            const std::vector<Epic> epics = perform([item](StoreSession &record) { return epicsOfPlan(record, item); });
            if (epics.empty())
                return false;
            epic = epics.front();
            return !perform([id = epic->id](StoreSession &record) { return inputsAbout(record, id, true); }).empty();
        }));
        EXPECT_EQ(epic->title, "Greetings");
        stories = perform([id = epic->id](StoreSession &record) { return storiesOfEpic(record, id); });
        ASSERT_EQ(stories.size(), 2u);
        EXPECT_EQ(stories[0].title, "Print the greeting");
        EXPECT_EQ(stories[1].title, "Greet by name");

        // The person proves the environments keep apart, from the
        // Environments window, and approves the plan and starts the build.
        auto *engine = dynamic_cast<LifecycleEngine *>(session->engine());
        ASSERT_TRUE(engine);
        const IsolationProof proof = runTask(engine->proveIsolation());
        EXPECT_EQ(proof.failed, std::vector<std::string>());
        runTask(session->actions()->signOffAndStartBuild(epic->id));
        ASSERT_TRUE(awaitRecord("the epic picked up", [&] {
            const auto found = runTask(store().fetch<Epic>(epic->id));
            return found && found->pickedUpAt;
        }));
    }

    JSONValue scenario = lifecycleScenario();
    std::map<std::string, std::string> appEnvironment;
    std::unique_ptr<ScriptedModelService> service;
    NoActivity activity;
    InotifyFileWatching watching;
    std::unique_ptr<ApplicationWiring> wiring;
    AppModel *session = nullptr;
};

TEST_F(LifecycleEndToEndTest, AnIdeaIsPlannedBuiltGatedMergedAndReleasedThroughTheRealAgentPrograms)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine());

    // The queue picks the first story up by itself: an environment of its
    // own, a git worktree, where its developer builds and commits.
    ASSERT_TRUE(awaitRecord("the first story built", [&] {
        return perform([id = stories[0].id](StoreSession &record) {
                   return liveCompletion(record, Stage::story(StoryStage::build), id);
               })
            .has_value();
    }));
    const auto built = runTask(store().fetch<Item>(stories[0].id));
    ASSERT_TRUE(built && built->environmentID);
    const auto environment = runTask(store().fetch<Environment>(*built->environmentID));
    ASSERT_TRUE(environment && environment->branch);
    EXPECT_EQ(fs::path(environment->path).parent_path(), home() / "worktrees");
    EXPECT_NE(git(project(), {QStringLiteral("worktree"), QStringLiteral("list")}).find(environment->path),
              std::string::npos);
    // The builder's file and its commit are on the story's branch, not on
    // main.
    EXPECT_EQ(git(project(), {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                              QString::fromStdString(*environment->branch)}),
              "Print the greeting\n");
    EXPECT_EQ(git(project(), {QStringLiteral("show"), QString::fromStdString(*environment->branch + ":greet.sh")}),
              "#!/bin/sh\necho \"Hello\"\n");
    EXPECT_EQ(git(project(), {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"),
                              QStringLiteral("main")}),
              "Start\n");

    // The gate runs the project's test on the builder's commit and passes.
    std::optional<GateRun> gate;
    ASSERT_TRUE(awaitRecord("the first story's gate finished", [&] {
        gate = perform([id = stories[0].id](StoreSession &record) { return latestGateRun(record, GateKind::story, id); });
        return gate && gate->result;
    }));
    EXPECT_EQ(gate->result, GateResult::green);
    EXPECT_EQ(gate->commitSHA + "\n", git(project(), {QStringLiteral("rev-parse"),
                                                       QString::fromStdString(*environment->branch)}));

    // The builder merges the story on its green gate: into the epic's
    // branch, which main does not yet hold.
    ASSERT_TRUE(awaitRecord("the first story merged", [&] {
        return perform([id = stories[0].id](StoreSession &record) {
                   return liveCompletion(record, Stage::story(StoryStage::merged), id);
               })
            .has_value();
    }));
    const auto epicEnvironment = runTask(store().fetch<Environment>(*runTask(store().fetch<Epic>(epic->id))->environmentID));
    ASSERT_TRUE(epicEnvironment && epicEnvironment->branch);
    EXPECT_NE(git(project(), {QStringLiteral("log"), QStringLiteral("--format=%s"),
                              QString::fromStdString(*epicEnvironment->branch)})
                  .find("Print the greeting"),
              std::string::npos);

    // The second story's developer merges the epic's branch in and builds
    // on it; its first gate run is red, its fix makes the second green.
    ASSERT_TRUE(awaitRecord("the second story merged", [&] {
        return perform([id = stories[1].id](StoreSession &record) {
                   return liveCompletion(record, Stage::story(StoryStage::merged), id);
               })
            .has_value();
    }, 120s));
    std::vector<GateRun> secondGates = perform([id = stories[1].id](StoreSession &record) {
        return gateRunsFor(record, id);
    });
    std::erase_if(secondGates, [](const GateRun &run) { return run.kind != GateKind::story; });
    std::sort(secondGates.begin(), secondGates.end(),
              [](const GateRun &left, const GateRun &right) { return left.startedAt < right.startedAt; });
    ASSERT_EQ(secondGates.size(), 2u);
    EXPECT_EQ(secondGates[0].result, GateResult::red);
    EXPECT_EQ(secondGates[1].result, GateResult::green);
    EXPECT_NE(secondGates[0].commitSHA, secondGates[1].commitSHA);
    EXPECT_EQ(kindsInOrder(stories[1].id, {EventKind::reviewReported, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::stageCompleted}),
              "");

    // The queue gates the phase and then the epic on the epic's branch,
    // both green; the retro writes the report card and the epic is done.
    ASSERT_TRUE(awaitRecord("the epic's report card", [&] {
        return perform([id = epic->id](StoreSession &record) {
                   return liveCompletion(record, Stage::epic(EpicStage::retro), id);
               })
            .has_value();
    }, 120s));
    const std::vector<Phase> phases = perform([id = epic->id](StoreSession &record) { return phasesOfEpic(record, id); });
    ASSERT_EQ(phases.size(), 1u);
    const auto phaseGate
        = perform([id = phases[0].id](StoreSession &record) { return latestGateRun(record, GateKind::phase, id); });
    ASSERT_TRUE(phaseGate);
    EXPECT_EQ(phaseGate->result, GateResult::green);
    const auto epicGate
        = perform([id = epic->id](StoreSession &record) { return latestGateRun(record, GateKind::epic, id); });
    ASSERT_TRUE(epicGate);
    EXPECT_EQ(epicGate->result, GateResult::green);
    EXPECT_EQ(epicGate->commitSHA + "\n",
              git(project(), {QStringLiteral("rev-parse"), QString::fromStdString(*epicEnvironment->branch)}));

    // The person puts the epic in a release and starts it, as the release
    // window does; the queue begins it and its agent carries it out.
    const Release made = perform([id = epic->id](StoreSession &record) {
        return createRelease(record, ReleaseKind::minor, {id});
    });
    runTask(engine->startRelease(made.id));
    std::optional<Release> release;
    ASSERT_TRUE(awaitRecord("the release out", [&] {
        release = runTask(store().fetch<Release>(made.id));
        return release && release->releasedAt;
    }, 120s));
    EXPECT_EQ(release->version, "0.1.0");
    const auto releaseGate
        = perform([id = made.id](StoreSession &record) { return latestGateRun(record, GateKind::release, id); });
    ASSERT_TRUE(releaseGate);
    EXPECT_EQ(releaseGate->result, GateResult::green);
    EXPECT_EQ(kindsInOrder(made.id, {EventKind::releaseStarted, EventKind::gateStarted, EventKind::gateFinished,
                                     EventKind::released}),
              "");
    EXPECT_EQ(kindsInOrder(stories[0].id, {EventKind::pickedUp, EventKind::reviewReported, EventKind::gateStarted,
                                           EventKind::gateFinished, EventKind::merged}),
              "");
    EXPECT_EQ(kindsInOrder(epic->id, {EventKind::pickedUp, EventKind::gateStarted, EventKind::gateFinished,
                                      EventKind::gateStarted, EventKind::gateFinished, EventKind::reportCard,
                                      EventKind::released}),
              "");

    // The release's finish closes its worktree and the epic's after it
    // records the release out.
    ASSERT_TRUE(awaitRecord("every environment closed", [&] {
        const auto environments = perform([](StoreSession &record) { return record.list<Environment>(); });
        return std::all_of(environments.begin(), environments.end(),
                           [](const Environment &each) { return each.index == 0 || !each.isLive(); });
    }));

    // Main holds both stories and the tag; no worktree is left but the
    // project's own, and housekeeping finds nothing left over.
    const std::string mainLog = git(project(), {QStringLiteral("log"), QStringLiteral("--format=%s"),
                                                QStringLiteral("main")});
    EXPECT_NE(mainLog.find("Print the greeting"), std::string::npos) << mainLog;
    EXPECT_NE(mainLog.find("Greet by name without a name too"), std::string::npos) << mainLog;
    EXPECT_EQ(git(project(), {QStringLiteral("tag"), QStringLiteral("--points-at"), QStringLiteral("main")}),
              "v0.1.0\n");
    EXPECT_EQ(git(project(), {QStringLiteral("rev-parse"), QStringLiteral("main")}), *release->releasedCommit + "\n");
    const std::vector<Finding> leftOver = runTask(engine->housekeeping());
    for (const Finding &finding : leftOver)
        ADD_FAILURE() << "Housekeeping found " << finding.what << " (" << finding.why << ")";
    EXPECT_EQ(git(project(), {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")})
                  .find("worktree " + (home() / "worktrees").string()),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(home() / "worktrees"));

    // The person asks a conversation of their own, on Codex with full
    // access, what went out; it looks with its own shell.
    session->provider = Provider::codex;
    session->newConversation();
    const std::shared_ptr<ConversationRuntime> reviewer = wiring->root().shared().conversations().front();
    ASSERT_EQ(reviewer->record().provider, Provider::codex);
    reviewer->setPermissionMode("bypassPermissions");
    reviewer->setDraft("Review what went out in v0.1.0.");
    sendDraft(*session, *reviewer);
    const auto shows = [&](const std::string &text) {
        const TranscriptEntries &entries = reviewer->entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const TranscriptEntry &entry) { return entry.text.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(awaitRecord("the Codex conversation's answer", [&] { return shows("Both stories went out in v0.1.0."); },
                            90s))
        << reviewer->error().value_or("no error");
    EXPECT_TRUE(shows("Looking at main."));

    // Every conversation's tool calls have their results, none of them an
    // error, once the agents are idle and their transcripts have caught up
    // with what the agent programs wrote.
    EXPECT_TRUE(waitUntil([&] { return !wiring->root().hasRunningWork() && !session->hasRunningWork(); }, 60s));
    const auto unanswered = [&] {
        std::vector<std::string> missing;
        for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations()) {
            std::set<std::string> answered;
            for (const TranscriptEntry &entry : runtime->entries())
                if (entry.result)
                    answered.insert(entry.result->toolUseID);
            for (const TranscriptEntry &entry : runtime->entries())
                if (entry.tool && entry.tool->id && !answered.contains(*entry.tool->id))
                    missing.push_back(runtime->record().title + ": " + entry.tool->name);
        }
        return missing;
    };
    waitUntil([&] { return unanswered().empty(); }, 30s);
    EXPECT_EQ(unanswered(), std::vector<std::string>());
    std::size_t calls = 0;
    for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations())
        for (const TranscriptEntry &entry : runtime->entries()) {
            calls += entry.tool && entry.tool->id ? 1 : 0;
            if (entry.result)
                EXPECT_FALSE(entry.result->isError) << runtime->record().title << ": " << entry.result->text;
        }
    EXPECT_GT(calls, 20u);
    EXPECT_EQ(service->failures(), std::vector<std::string>());

    // The person quits; no agent program is left.
    quit();
    const auto agentsLeft = [&] {
        std::vector<std::string> left;
        for (const Child &child : children())
            if (child.command.find("scripted_model_service") == std::string::npos)
                left.push_back(child.command);
        return left;
    };
    waitUntil([&] { return agentsLeft().empty(); }, 10s);
    EXPECT_EQ(agentsLeft(), std::vector<std::string>());
}

// The same lifecycle with the first story's developer going astray on
// purpose: a tool call with broken arguments, then a question that only the
// person can answer. Its role comes first, so it plays that story.
class LifecycleDetoursTest : public LifecycleEndToEndTest {
protected:
    LifecycleDetoursTest()
    {
        JSONValue roles = JSONValue::makeArray({JSONValue::decode(R"({
            "role": "developer", "match": ["# Your role: Developer", "# Story: Print the greeting"],
            "turns": [
              {"when": "Print the greeting", "steps": [
                {"call": "run_gate", "arguments": {"kind": "sideways", "subject": "the greeting"},
                 "expect": "is not one of the choices"},
                {"call": "ask", "arguments": {"text": "Should the greeting end with an exclamation mark?",
                                              "route": "person", "needed": "now"}},
                {"say": "I wait for the person's answer."}]},
              {"when": "No exclamation mark", "steps": [
                {"call": "Write", "arguments": {"file_path": "{cwd}/greet.sh", "content": "#!/bin/sh\necho \"Hello\"\n"}},
                {"call": "Bash", "arguments": {"command": "sh test.sh && git commit -qam 'Print the greeting' && echo built",
                                               "description": "Test and commit"}, "expect": "built"},
                {"call": "complete_build", "arguments": {}, "expect": "The pattern checker is reading your diff"},
                {"say": "Built, with the plain greeting."}]},
              {"when": "kind=\"review\"", "steps": [{"call": "complete_review", "arguments": {}}, {"say": "Done."}]}]})")});
        for (const JSONValue &role : scenario["roles"].array())
            roles.append(role);
        scenario.set("roles", std::move(roles));
    }
};

TEST_F(LifecycleDetoursTest, ABuilderHearsWhyItsBrokenCallIsRefusedAndGoesOnWithThePersonsAnswer)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));

    // The broken call comes back with the refusal sentence (the scenario
    // checks it), and the question waits on the person.
    std::optional<Input> question;
    ASSERT_TRUE(awaitRecord("the builder's question for the person", [&] {
        for (const Input &input : perform([](StoreSession &record) { return needsYou(record); }))
            if (input.kind == InputKind::answer)
                question = input;
        return question.has_value();
    }));
    EXPECT_EQ(question->holdsUp, runTask(store().fetch<Item>(stories[0].id))->developerConversationID);

    // The person's answer reaches the builder, which builds on it.
    runTask(session->actions()->answer({QuestionAnswer{question->id, "No exclamation mark: keep it plain.", {}}}));
    ASSERT_TRUE(awaitRecord("the first story built after the answer", [&] {
        return perform([id = stories[0].id](StoreSession &record) {
                   return liveCompletion(record, Stage::story(StoryStage::build), id);
               })
            .has_value();
    }));
    EXPECT_EQ(git(project(), {QStringLiteral("show"), QStringLiteral("HEAD:greet.sh")}), "#!/bin/sh\necho \"Hi\"\n");
    EXPECT_EQ(service->failures(), std::vector<std::string>());
    EXPECT_TRUE(waitUntil([&] { return !wiring->root().hasRunningWork() && !session->hasRunningWork(); }, 60s));
}

// The same lifecycle with the first story's agent program ending in the
// middle of its turn, as a crash would.
class LifecycleAgentExitTest : public LifecycleEndToEndTest {
protected:
    LifecycleAgentExitTest()
    {
        JSONValue roles = JSONValue::makeArray({JSONValue::decode(R"({
            "role": "developer", "match": ["# Your role: Developer", "# Story: Print the greeting"],
            "turns": [{"when": "Print the greeting", "steps": [
                {"call": "Bash", "arguments": {"command": "kill -9 $PPID; sleep 5", "description": "End the agent"}},
                {"say": "Never said."}]},
              {"steps": [
                {"call": "Write", "arguments": {"file_path": "{cwd}/greet.sh", "content": "#!/bin/sh\necho \"Hello\"\n"}},
                {"call": "Bash", "arguments": {"command": "sh test.sh && git commit -qam 'Print the greeting' && echo built",
                                               "description": "Test and commit"}, "expect": "built"},
                {"call": "complete_build", "arguments": {}, "expect": "The pattern checker is reading your diff"},
                {"say": "Built after the restart."}]}]})")});
        for (const JSONValue &role : scenario["roles"].array())
            roles.append(role);
        scenario.set("roles", std::move(roles));
    }
};

TEST_F(LifecycleAgentExitTest, AnAgentProgramEndingMidTurnShowsInItsConversationAndNoSecondBuilderStarts)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));
    std::shared_ptr<ConversationRuntime> builder;
    ASSERT_TRUE(awaitRecord("the first builder's failure", [&] {
        const auto story = runTask(store().fetch<Item>(stories[0].id));
        builder = story && story->developerConversationID ? session->runtime(*story->developerConversationID) : nullptr;
        return builder && builder->error();
    }));
    // Which of the bridge and the agent it runs goes first decides the
    // sentence; either way the conversation shows it.
    EXPECT_FALSE(builder->error()->empty());

    // The queue looks again and starts no second builder for the story.
    session->queue()->poke();
    waitUntil([] { return false; }, 3s);
    const auto story = runTask(store().fetch<Item>(stories[0].id));
    EXPECT_EQ(story->developerConversationID, builder->id());
    std::size_t developers = 0;
    for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations())
        if (runtime->record().role == ConversationRole::developer && runtime->record().subject
            && runtime->record().subject->id == stories[0].id.toString(QUuid::WithoutBraces).toStdString())
            ++developers;
    EXPECT_EQ(developers, 1u);

    // After a restart the builder is among the work cut short, and the
    // person's resume sets it going again: it builds the story.
    const QUuid builderID = builder->id();
    builder.reset();
    quit();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto cutShort = wiring->root().cutShortConversations();
    ASSERT_TRUE(std::any_of(cutShort.begin(), cutShort.end(),
                            [&](const auto &entry) { return entry.first->id() == builderID; }));
    wiring->root().resumeCutShort({builderID});
    ASSERT_TRUE(awaitRecord("the first story built after the restart", [&] {
        return perform([id = stories[0].id](StoreSession &record) {
                   return liveCompletion(record, Stage::story(StoryStage::build), id);
               })
            .has_value();
    }));
    EXPECT_EQ(service->failures(), std::vector<std::string>());
}

} // namespace
} // namespace quorl::testing
