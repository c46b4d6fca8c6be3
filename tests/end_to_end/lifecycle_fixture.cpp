#include "end_to_end/lifecycle_fixture.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/files/resource_folders.h"
#include "core/processes/background_work.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/types/input.h"
#include "shell/start/application_wiring.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QProcess>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace quorl::testing {

using namespace std::chrono_literals;

namespace {

void write(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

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

JSONValue lifecycleScenario()
{
    std::ifstream file(testSourcePath("end_to_end/lifecycle_scenario.json"));
    return JSONValue::decode(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

JSONValue withRoleFirst(JSONValue scenario, std::string_view role)
{
    JSONValue roles = JSONValue::makeArray({JSONValue::decode(role)});
    for (const JSONValue &other : scenario["roles"].array())
        roles.append(other);
    scenario.set("roles", std::move(roles));
    return scenario;
}

void LifecycleEndToEndTest::SetUp()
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
    beforeStart();
    ASSERT_NO_FATAL_FAILURE(start());
}

ProjectStore &LifecycleEndToEndTest::store() const
{
    return *session->record();
}

void LifecycleEndToEndTest::start()
{
    AgentResources resources;
    resources.development = *ResourceFolders::checkout();
    wiring = std::make_unique<ApplicationWiring>(
        ApplicationWiring::Platform{SystemClock::shared(), activity, watching}, appEnvironment, resources,
        std::vector<std::string>{"quorl", "--project", project().string()});
    AppModel &root = wiring->makeRoot();
    session = root.openSession(project());
    ASSERT_TRUE(session) << root.issue().value_or("no session");
    runTask(session->recordSettled());
    ASSERT_TRUE(session->record()) << session->recordIssue().value_or("no record");
}

void LifecycleEndToEndTest::TearDown()
{
    if (wiring)
        quit();
    service.reset();
}

void LifecycleEndToEndTest::quit()
{
    wiring->root().shared().terminating = true;
    const std::weak_ptr<ProjectStore> record = session ? session->record() : nullptr;
    wiring->root().shutdown();
    finishBackgroundWork(5s);
    wiring.reset();
    session = nullptr;
    // An agent's tool call still in flight at the quit holds the record until
    // its next step finds Quorl gone; the next run, and the end of the test,
    // wait for that, so no work of this run is left suspended for ever.
    EXPECT_TRUE(waitUntil([&] { return record.expired(); }, 20s)) << "work in flight kept the record after the quit";
}

void LifecycleEndToEndTest::makeProject()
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

bool LifecycleEndToEndTest::completed(Stage stage, const QUuid &subject) const
{
    return perform([stage, subject](StoreSession &record) { return liveCompletion(record, stage, subject); })
        .has_value();
}

std::string LifecycleEndToEndTest::kindsInOrder(const QUuid &subject, const std::vector<EventKind> &kinds) const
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

bool LifecycleEndToEndTest::awaitRecord(const std::string &what, const std::function<bool()> &shown,
                                        std::chrono::seconds timeout)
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

void LifecycleEndToEndTest::planAndStartBuild(std::optional<Epic> &epic, std::vector<Item> &stories,
                                              const std::function<void(const std::vector<Item> &)> &beforeBuild)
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
    if (beforeBuild)
        beforeBuild(stories);

    // The person proves the environments keep apart, from the
    // Environments window, and approves the plan and starts the build.
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());
    ASSERT_TRUE(engine);
    const IsolationProof proof = runTask(engine->proveIsolation());
    EXPECT_EQ(proof.failed, std::vector<std::string>());
    runTask(session->actions()->signOffAndStartBuild(epic->id));
    ASSERT_TRUE(awaitRecord("the epic picked up", [&] {
        const auto found = runTask(store().fetch<Epic>(epic->id));
        return found && found->pickedUpAt;
    }));
}

} // namespace quorl::testing
