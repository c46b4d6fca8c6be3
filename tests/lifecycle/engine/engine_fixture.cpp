#include "engine_fixture.h"

#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "record/database/project_identity.h"
#include "record/sql_value.h"
#include "record/types/item.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/workspace_worktrees.h"

#include <QCoreApplication>

namespace quorl::testing {

namespace fs = std::filesystem;

QCoro::Task<JSONValue> ObservedEngine::perform(std::string tool, LifecycleCaller caller, ToolArguments arguments)
{
    performed.push_back(tool);
    if (!handler)
        co_return co_await LifecycleEngine::perform(std::move(tool), std::move(caller), std::move(arguments));
    co_return co_await handler(std::move(tool), std::move(caller), std::move(arguments));
}

QCoro::Task<JSONValue> ObservedEngine::startPlanning(LifecycleCaller caller, ToolArguments arguments)
{
    ++plannings;
    QCoro::Task<JSONValue> planned = LifecycleEngine::startPlanning(std::move(caller), std::move(arguments));
    if (planning)
        planning(planned);
    co_return co_await std::move(planned);
}

QCoro::Task<void> ObservedEngine::settleRunsCutShort()
{
    if (settling)
        co_await settling();
}

std::shared_ptr<LifecycleEngine> ObservedWiring::build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                                       std::shared_ptr<EngineWork> carried)
{
    auto engine = std::make_shared<ObservedEngine>(std::move(store), *model.project(), &model,
                                                   WorkspaceWorktrees::shared(), [this] { return freeKB; },
                                                   std::move(carried));
    engine->handler = handler;
    engine->planning = planning;
    engine->keepsHouse = housekeeping;
    engine->settling = settling;
    engines.push_back(engine.get());
    return engine;
}

EngineTest::EngineTest() : project(makeProject("shop"))
{
    std::filesystem::create_directories(project);
    placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(project)));
}

// A setup refresh that is still running keeps the record, whose jobs read
// the fixture's clock, so it ends before the fixture does.
EngineTest::~EngineTest()
{
    if (root && session)
        waitUntil([&] { return !session->projectSetupTask.isActive(); });
    QCoreApplication::processEvents();
    root.reset();
}

void EngineTest::openProject(bool runsQueue)
{
    auto made = std::make_shared<AppServices>(*services());
    made->lifecycle = &wiring;
    root = std::make_unique<AppModel>(codex, claude, made, state, false, true, true, runsQueue);
    session = root->openSession(project);
    ASSERT_TRUE(session);
    runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    ASSERT_FALSE(wiring.engines.empty());
    // The opening's refresh writes the agents' knowledge into the project
    // in the background; a case's own git commands would race its files.
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
}

std::shared_ptr<ConversationRuntime> EngineTest::conversation(ConversationRole role,
                                                              std::optional<AgentToolSubject> subject,
                                                              std::optional<fs::path> folder)
{
    auto made = session->createRoleConversation(role, std::move(subject), folder.value_or(project), std::nullopt);
    EXPECT_TRUE(made);
    return made;
}

AgentToolCall EngineTest::toolCall(const ConversationRuntime &caller, const std::string &tool,
                                   std::optional<std::string> role, std::optional<AgentToolSubject> subject)
{
    AgentToolCall call;
    call.conversationId = uppercaseUUID(caller.id());
    call.tool = tool;
    call.arguments = JSONValue::makeObject();
    call.role = std::move(role);
    call.subject = std::move(subject);
    return call;
}

AgentToolCall EngineTest::toolCall(const ConversationRuntime &caller, const std::string &tool,
                                   ConversationRole role)
{
    return toolCall(caller, tool,
                    role == ConversationRole::adhoc ? std::nullopt : std::optional(std::string(rawValue(role))),
                    caller.record().subject);
}

JSONValue EngineTest::call(AgentToolCall call)
{
    return runTask(engine().call(std::move(call)));
}

std::string EngineTest::refusal(AgentToolCall call)
{
    try {
        runTask(engine().call(std::move(call)));
    } catch (const QuorlError &error) {
        return error.message();
    }
    return {};
}

std::vector<RoleConversation> EngineTest::rows()
{
    return runTask(store().list<RoleConversation>());
}

QUuid EngineTest::addItem(const std::string &title)
{
    return runTask(store().insert(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                       PrototypeWish::optional)))
        .id;
}

AgentToolSubject subjectOf(const char *kind, const QUuid &id)
{
    return {kind, storedUUID(id)};
}

} // namespace quorl::testing
