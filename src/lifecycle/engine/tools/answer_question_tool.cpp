#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/conversation_tools.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/question_operations.h"
#include "record/queries/person_queries.h"
#include "record/types/input.h"
#include "record/types/party.h"
#include "record/types/question.h"
#include "record/vocabulary/one_line.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr std::string_view withThePerson
    = "The asker's question is with the person now, asked once; their answer comes to you and to the asker. Do not "
      "ask them anything about it yourself, and do not answer it.";

QCoro::Task<std::vector<Input>> openInputs(std::shared_ptr<ProjectStore> store, QUuid question)
{
    auto reading = store->perform([question](StoreSession &session) { return inputsAbout(session, question, true); });
    co_return co_await std::move(reading);
}

} // namespace

QCoro::Task<JSONValue> answerQuestion(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    const EngineRecord store = engine->store();
    const RecordLookups lookups(store);
    auto resolving
        = lookups.resolveID<Question>(arguments.text("question_id"), arguments.tool(), arguments.name("question_id"));
    const QUuid id = co_await std::move(resolving);
    auto requiring = lookups.require<Question>(id);
    const Question question = co_await std::move(requiring);
    const std::string idText = storedUUID(id);
    if (question.targetConversationID != caller.id)
        throw QuorlError("Question " + idText + " was routed to another conversation; its owner answers it.");
    const Party self = Party::conversation(caller.id);
    const std::vector<Input> open = co_await openInputs(store, id);
    if (std::any_of(open.begin(), open.end(), [&](const Input &input) { return input.openedBy == self; }))
        throw QuorlError(arguments.tool() + ": question " + idText
                         + " is with the person now; their answer comes to you and to the asker, so neither of you "
                           "asks or answers it again.");
    const bool toPerson = arguments.optionalFlag("to_person").value_or(false);
    const std::string role = LifecycleEngine::title(caller.role, false);
    const std::string quoted = "> " + oneLine(question.text);

    if (toPerson) {
        const std::vector<Input> waiting = co_await openInputs(store, id);
        if (!waiting.empty())
            throw QuorlError(arguments.tool() + ": question " + idText
                             + " already waits on the person; answer it, which closes theirs, or leave it with them.");
        std::optional<std::string> adding = arguments.optionalText("answer");
        auto passing = store->perform([id, by = caller.id, adding = std::move(adding)](StoreSession &session) {
            return passQuestionToPerson(session, id, by, adding);
        });
        const Input input = co_await std::move(passing);
        const std::string body = "The " + role + " took your question " + idText + " to the person:\n\n" + quoted
                                 + "\n\nIt is the one question they are asked about this, and their answer comes to "
                                   "you. Do not ask them about it yourself meanwhile.";
        engine->deliver(AgentMessage::conversation(caller.id, caller.role, AgentMessageKind::passed, body).text(),
                        question.conversationID);
        engine->stretches().reloadSoon();
        co_return ToolResult{{"question", ToolValue::id(id)},
                             {"input", ToolValue::id(input.id)},
                             {"route", ToolValue::text("person")},
                             {"note", ToolValue::text(std::string(withThePerson))}};
    }

    std::string answer = arguments.text("answer");
    auto answering = store->perform([id, answer, self](StoreSession &session) {
        return quorl::answerQuestion(session, id, answer, self);
    });
    co_await std::move(answering);
    const std::string body = "The answer to your question " + idText + ":\n\n" + quoted + "\n\n" + answer;
    const bool delivered
        = engine->deliver(AgentMessage::conversation(caller.id, caller.role, AgentMessageKind::answer, body).text(),
                          question.conversationID);
    co_return ToolResult{{"question", ToolValue::id(id)},
                         {"answered", ToolValue::flag(true)},
                         {"delivered", ToolValue::flag(delivered)}};
}

} // namespace quorl
