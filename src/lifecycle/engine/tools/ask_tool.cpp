#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/conversation_targets.h"
#include "lifecycle/engine/engine_asking.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/tools/conversation_tools.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/question_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/types/input.h"
#include "record/types/option_draft.h"
#include "record/types/question.h"
#include "record/uuid_text.h"

namespace quorl {

namespace {

constexpr std::string_view noCoordinator
    = "This conversation\u2019s work has no epic coordinator, so the question went to the person.";
constexpr std::string_view noProjectManager = "No project manager conversation is open, so the question went to the "
                                              "person.";
constexpr std::string_view askedItself = "This conversation is the one it would route to, so the question went to "
                                         "the person.";
constexpr std::string_view fellToPerson = "Its owner is not open in Quorl, so it fell to the person.";

struct Asked {
    std::string text;
    std::optional<std::string> context;
    std::optional<std::string> stance;
    std::vector<OptionDraft> options;
    std::optional<QUuid> holdsUp;
};

// What the conversation the question is routed to reads.
std::string questionBody(const QUuid &question, const std::string &role, const std::optional<std::string> &subject,
                         const Asked &asked)
{
    const std::string id = storedUUID(question);
    std::string body = "Question " + id + " from the " + role;
    if (subject)
        body += " on \u2018" + *subject + "\u2019";
    body += ":\n\n" + asked.text + "\n";
    if (asked.context)
        body += "\n" + *asked.context + "\n";
    if (!asked.options.empty()) {
        body += "\n";
        for (std::size_t i = 0; i < asked.options.size(); ++i) {
            if (i > 0)
                body += '\n';
            body += optionLine(asked.options[i]);
        }
        body += "\n";
    }
    if (asked.stance)
        body += "\nThe asker's stance: " + *asked.stance + "\n";
    body += "\nAnswer it with answer_question (question_id \"" + id + "\"); ";
    body += asked.holdsUp ? "the asking conversation waits for it"
                          : "the asking conversation carries on meanwhile and needs it soon";
    body += ". If only the person can settle it, either answer that it is theirs, and the " + role
            + " asks them, or take it to them with answer_question and to_person (answer then holds anything you "
              "add). Either way one thing asks them, once: never ask them about it in a question of your own.";
    return body;
}

QCoro::Task<Question> record(std::shared_ptr<ProjectStore> store, Asked asked, QuestionRoute route, QUuid from,
                             std::optional<QUuid> target, std::optional<QUuid> holdsUp)
{
    auto asking = store->perform([asked = std::move(asked), route, from, target, holdsUp](StoreSession &session) {
        return quorl::ask(session, asked.text, asked.context, asked.options, asked.stance, route, from, target,
                          holdsUp, std::nullopt);
    });
    co_return co_await std::move(asking);
}

// A recorded question must end with a listener: a store hiccup gets one
// more try, and a lasting failure names the question, so the agent can
// tell the person which one waits without anyone to answer it.
QCoro::Task<Input> fallToPerson(std::shared_ptr<ProjectStore> store, QUuid question, std::optional<QUuid> holdsUp,
                                std::string tool)
{
    std::string reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto falling = store->perform([question, holdsUp](StoreSession &session) {
                return questionFallsToPerson(session, question, holdsUp, std::nullopt);
            });
            co_return co_await std::move(falling);
        } catch (...) {
            reason = errorDescription(std::current_exception());
        }
    }
    throw QuorlError(tool + ": question " + storedUUID(question)
                     + " is recorded, but its owner is not open in Quorl and it could not fall to the person: "
                     + reason);
}

} // namespace

QCoro::Task<JSONValue> ask(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments)
{
    const std::string &tool = arguments.tool();
    Asked asked;
    asked.text = arguments.text("text");
    const QuestionRoute route = arguments.choice<QuestionRoute>("route");
    asked.context = trimmedArgument(arguments, "context");
    asked.stance = trimmedArgument(arguments, "stance");
    asked.options = optionDrafts(arguments);
    arguments.offersWords("needed", {"now", "soon"});
    const std::optional<std::string> needed = trimmedArgument(arguments, "needed");
    if (needed && *needed != "now" && *needed != "soon")
        throw QuorlError("needed is now or soon, not \u2018" + *needed + "\u2019.");
    if (needed != "soon")
        asked.holdsUp = caller.id;

    const EngineRecord store = engine->store();
    std::optional<QUuid> target;
    std::optional<std::string> note;
    switch (route) {
    case QuestionRoute::person:
        break;
    case QuestionRoute::coordinator:
        if (caller.role == ConversationRole::releaseAgent)
            target = co_await releaseCoordinator(engine, caller, arguments);
        else
            target = co_await coordinator(engine, caller);
        if (!target)
            note = noCoordinator;
        break;
    case QuestionRoute::projectManager:
        target = co_await openProjectManager(store);
        if (!target)
            note = noProjectManager;
        break;
    }
    if (target == caller.id) {
        target.reset();
        note = askedItself;
    }

    if (!target) {
        const Question question
            = co_await record(store, asked, QuestionRoute::person, caller.id, std::nullopt, asked.holdsUp);
        auto reading
            = store->perform([id = question.id](StoreSession &session) { return inputsAbout(session, id, true); });
        const std::vector<Input> open = co_await std::move(reading);
        co_return ToolResult{{"question", ToolValue::id(question.id)},
                             {"route", ToolValue::text("person")},
                             {"input", open.empty() ? std::nullopt : std::optional(ToolValue::id(open.front().id))},
                             {"note", note ? std::optional(ToolValue::text(*note)) : std::nullopt}};
    }

    // The title comes before anything is written: a question recorded for a
    // target that is never told would wait for nobody.
    const std::string role = LifecycleEngine::title(caller.role, false);
    const std::optional<std::string> subject = co_await subjectTitle(engine, caller);
    const Question question = co_await record(store, asked, route, caller.id, target, std::nullopt);
    const std::string body = questionBody(question.id, role, subject, asked);
    const bool delivered = engine->deliver(
        AgentMessage::conversation(caller.id, caller.role, AgentMessageKind::question, body).text(), *target);
    if (delivered)
        co_return ToolResult{{"question", ToolValue::id(question.id)},
                             {"route", ToolValue::text(std::string(rawValue(route)))},
                             {"routed_to", ToolValue::id(*target)}};
    const Input input = co_await fallToPerson(store, question.id, asked.holdsUp, tool);
    co_return ToolResult{{"question", ToolValue::id(question.id)},
                         {"route", ToolValue::text(std::string(rawValue(route)))},
                         {"input", ToolValue::id(input.id)},
                         {"note", ToolValue::text(std::string(fellToPerson))}};
}

} // namespace quorl
