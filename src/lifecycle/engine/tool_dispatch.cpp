#include "lifecycle/engine/lifecycle_engine.h"

#include "core/quorl_error.h"

namespace quorl {

namespace {

[[noreturn]] void noSuchTool(const std::string &tool)
{
    throw QuorlError("Quorl has no tool named " + tool + ".");
}

} // namespace

// Names compare exactly, case and blanks included. Each handler is called by
// name and awaited in place; one that is not built yet is refused like a
// name outside the tool set, so an agent never reaches half a tool.
QCoro::Task<JSONValue> LifecycleEngine::perform(std::string tool, LifecycleCaller caller, ToolArguments arguments)
{
    if (tool == "note") {
        auto noting = note(std::move(caller), std::move(arguments));
        co_return co_await std::move(noting);
    }
    if (tool == "ask") {
        auto asking = ask(std::move(caller), std::move(arguments));
        co_return co_await std::move(asking);
    }
    if (tool == "answer_question") {
        auto answering = answerQuestion(std::move(caller), std::move(arguments));
        co_return co_await std::move(answering);
    }
    if (tool == "message") {
        auto messaging = messageAgent(std::move(caller), std::move(arguments));
        co_return co_await std::move(messaging);
    }
    if (tool == "read_record") {
        auto reading = readRecord(std::move(caller), std::move(arguments));
        co_return co_await std::move(reading);
    }
    noSuchTool(tool);
    co_return JSONValue();
}

// The planning start belongs to the page actions; until they are built the
// tool is refused as unknown.
QCoro::Task<JSONValue> LifecycleEngine::startPlanning(LifecycleCaller caller, ToolArguments arguments)
{
    (void)caller;
    (void)arguments;
    noSuchTool("start_planning");
    co_return JSONValue();
}

} // namespace quorl
