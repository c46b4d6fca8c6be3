#include "lifecycle/engine/lifecycle_engine.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/answer_operations.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/vocabulary/one_line.h"
#include "record/types/option.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/types/question.h"
#include "record/operations/question_operations.h"
#include "record/vocabulary/quoted_name.h"
#include "record/types/show.h"
#include "record/sql_value.h"
#include "record/queries/stage_completion.h"
#include "record/types/subtask.h"
#include "record/queries/work_queries.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorl {

namespace {

QCoro::Task<void> storeAnswer(std::shared_ptr<ProjectStore> store, QUuid input, InputVerdict verdict,
                              std::optional<std::string> text)
{
    auto answering = store->perform(
        [input, verdict, text](StoreSession &session) { return quorl::answer(session, input, verdict, text); });
    co_await std::move(answering);
}

template<typename T>
T required(StoreSession &session, const QUuid &id)
{
    std::optional<T> found = session.fetch<T>(id);
    if (!found)
        failMissingRecord(requirementWord(static_cast<const T *>(nullptr)), id);
    return std::move(*found);
}

// Who hears the person's answers of one call, and what.
struct AnswersToTell {
    std::vector<QUuid> recipients;
    std::map<QUuid, std::vector<std::string>> lines;
    std::set<QUuid> withdrawn;

    void add(const QUuid &recipient, const std::string &line)
    {
        if (!lines.contains(recipient))
            recipients.push_back(recipient);
        lines[recipient].push_back(line);
    }
};

std::string answerLine(const Question &question, const std::string &answer)
{
    const std::string quoted = "> " + oneLine(question.text) + "\n\n" + answer;
    if (question.previousAnswer)
        return "Changed my mind on question " + storedUUID(question.id) + ":\n\n" + quoted + "\n\n(It was: "
               + oneLine(*question.previousAnswer) + ")";
    return "Question " + storedUUID(question.id) + ":\n\n" + quoted;
}

// Stores every answer of the call, or none of them.
AnswersToTell storeAnswers(StoreSession &session, const std::vector<QuestionAnswer> &answers)
{
    AnswersToTell told;
    for (const QuestionAnswer &given : answers) {
        const Input input = required<Input>(session, given.input);
        if (input.kind != InputKind::answer)
            throw QuorlError("Only a question is answered here.");
        const Question question = required<Question>(session, input.aboutID);
        const std::optional<Item> item = planningItemOfQuestion(session, question.id);
        if (given.option)
            choose(session, *given.option, given.input);
        quorl::answer(session, given.input, InputVerdict::answered, given.text);
        if (item && item->outcome) {
            const std::optional<Item> after = session.fetch<Item>(item->id);
            if (after && !after->outcome)
                told.withdrawn.insert(question.conversationID);
        }
        const std::string line = answerLine(question, given.text);
        told.add(question.conversationID, line);
        const std::optional<QUuid> opener = input.openedBy.conversationID();
        if (question.targetConversationID && opener == question.targetConversationID
            && *question.targetConversationID != question.conversationID)
            told.add(*question.targetConversationID, line);
    }
    return told;
}

std::string inputVerdictWords(InputVerdict verdict)
{
    std::string words(rawValue(verdict));
    std::replace(words.begin(), words.end(), '_', ' ');
    return words;
}

} // namespace

QCoro::Task<void> LifecycleEngine::answer(std::vector<QuestionAnswer> questions)
{
    // One transaction: a refusal of any answer stores none, so no asker is
    // left waiting on an answer the record already holds.
    auto storing = m_store->transaction([questions](StoreSession &session) { return storeAnswers(session, questions); });
    const AnswersToTell told = co_await std::move(storing);
    for (const QUuid &recipient : told.recipients) {
        const std::vector<std::string> &lines = told.lines.at(recipient);
        std::string body = "The person\u2019s ";
        body += lines.size() == 1 ? "answer to your question"
                                  : "answers to " + std::to_string(lines.size()) + " of your questions";
        body += ":";
        for (const std::string &line : lines)
            body += "\n\n" + line;
        if (told.withdrawn.contains(recipient))
            body += "\n\nA changed answer withdrew your proposed outcome: revise it and propose it again with "
                    "propose_outcome once nothing is open.";
        tellAsPerson(recipient, AgentMessageKind::answer, body);
    }
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::answer(QUuid input, InputVerdict verdict, std::optional<std::string> text)
{
    const KeptKey key{"answer", input};
    const std::string kept = "The verdict is recorded";
    const RecordLookups records = lookups();
    auto reading = records.require<Input>(input);
    const Input found = co_await std::move(reading);
    auto resuming = resumed(key, [input](StoreSession &session) {
        const std::optional<Input> stored = session.fetch<Input>(input);
        return stored && !stored->isOpen();
    });
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    if (!found.isOpen())
        throw QuorlError("This input is already answered.");
    const EngineRecord store = m_store;
    const QUuid about = found.aboutID;
    switch (found.kind) {
    case InputKind::look:
    case InputKind::direction: {
        auto showing = records.require<Show>(about);
        const Show show = co_await std::move(showing);
        auto storing = storeAnswer(store, input, verdict, text);
        co_await std::move(storing);
        auto following = restOf(key, kept,
                                {[this, show, verdict, text] { return verdictTold(show, verdict, text); },
                                 [this, show, verdict] { return verdictCarried(show, verdict); }});
        co_await std::move(following);
        break;
    }
    case InputKind::answer: {
        std::optional<std::string> option;
        if (found.optionID) {
            auto choosing = records.require<Option>(*found.optionID);
            const Option chosen = co_await std::move(choosing);
            option = chosen.title;
        }
        if (!text && !option)
            throw QuorlError("An answer needs its text.");
        auto answering = answer(std::vector<QuestionAnswer>{QuestionAnswer{input, text ? *text : *option, {}}});
        co_await std::move(answering);
        co_return;
    }
    case InputKind::greenLight:
        if (verdict == InputVerdict::greenLight) {
            auto epicking = records.require<Epic>(about);
            const Epic epic = co_await std::move(epicking);
            const bool replan = epic.buildStartedAt.has_value();
            auto storing = storeAnswer(store, input, verdict, text);
            co_await std::move(storing);
            auto announcing = restOf(key, kept, {[this, about, replan] { return announceGreenLight(about, replan, false); }});
            co_await std::move(announcing);
        } else if (verdict == InputVerdict::sentBack) {
            auto storing = storeAnswer(store, input, verdict, text);
            co_await std::move(storing);
            const std::string note = text.value_or("");
            auto telling = restOf(key, kept, {[this, about, found, note] { return planSentBack(about, found, note); }});
            co_await std::move(telling);
        } else {
            auto storing = storeAnswer(store, input, verdict, text);
            co_await std::move(storing);
        }
        break;
    case InputKind::investigate:
    case InputKind::signOff:
        if (verdict == InputVerdict::investigate && found.kind == InputKind::investigate) {
            // An item whose planner is open already is left as it is.
            auto starting = startingPlanner(about, key);
            const bool started = co_await std::move(starting);
            if (!started)
                co_return;
        } else if (verdict == InputVerdict::signedOff && found.kind == InputKind::signOff) {
            auto signing = signingOff(about, key, kept);
            co_await std::move(signing);
            co_return;
        } else if (verdict == InputVerdict::sentBack && found.kind == InputKind::signOff) {
            auto sending = sendBack(about, text.value_or(""));
            co_await std::move(sending);
            co_return;
        } else if (verdict == InputVerdict::wontDo) {
            auto storing = storeAnswer(store, input, verdict, text);
            co_await std::move(storing);
            auto dropping = restOf(key, kept, {[this, about] { return dropped(about); }});
            co_await std::move(dropping);
        } else {
            auto storing = storeAnswer(store, input, verdict, text);
            co_await std::move(storing);
        }
        break;
    case InputKind::housekeeping:
        auto storing = storeAnswer(store, input, verdict, text);
        co_await std::move(storing);
        break;
    }
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::planSentBack(QUuid epicID, Input input, std::string note)
{
    auto reading = lookups().require<Epic>(epicID);
    const Epic epic = co_await std::move(reading);
    const bool replan = epic.buildStartedAt.has_value();
    std::optional<QUuid> recipient = input.openedBy.conversationID();
    if (!recipient && replan) {
        auto finding = coordinatorRuntime(epic);
        const std::shared_ptr<ConversationRuntime> coordinator = co_await std::move(finding);
        if (coordinator)
            recipient = coordinator->id();
    }
    std::string body = std::string("The person sent ") + (replan ? "the re-plan" : "the proposal") + " for "
                       + quotedName(epic.title) + " back:\n\n" + note + "\n\n";
    body += replan ? "Change it with re_plan; the person signs it off again."
                   : "Revise it with write_plan and epic_id " + storedUUID(epic.id) + ", then call submit_plan again.";
    tellAsPerson(recipient, AgentMessageKind::sentBack, body);
}

QCoro::Task<void> LifecycleEngine::verdictGiven(Show show, InputVerdict verdict, std::optional<std::string> note)
{
    auto telling = verdictTold(show, verdict, note);
    co_await std::move(telling);
    auto carrying = verdictCarried(show, verdict);
    co_await std::move(carrying);
}

QCoro::Task<void> LifecycleEngine::verdictTold(Show show, InputVerdict verdict, std::optional<std::string> note)
{
    const RecordLookups records = lookups();
    auto reading = records.require<Item>(show.storyID);
    const Item story = co_await std::move(reading);
    std::string label = quotedName(story.title);
    if (show.subtaskID) {
        auto subtasking = records.require<Subtask>(*show.subtaskID);
        const Subtask subtask = co_await std::move(subtasking);
        label = quotedName(subtask.what) + " of " + label;
    }
    std::string body = "The person\u2019s verdict on your show of " + label + " (show " + storedUUID(show.id)
                       + "): " + inputVerdictWords(verdict) + ".";
    if (note)
        body += "\n\n" + *note;
    tellAsPerson(show.conversationID, AgentMessageKind::verdict, body);
    surfaceSlotReleased(show);
}

QCoro::Task<void> LifecycleEngine::verdictCarried(Show show, InputVerdict verdict)
{
    if (verdict != InputVerdict::approved)
        co_return;
    auto reading = lookups().require<Item>(show.storyID);
    const Item story = co_await std::move(reading);
    if (!story.isStory())
        co_return;
    if (story.environmentID) {
        const QUuid id = story.id;
        auto listing = m_store->perform(
            [id](StoreSession &session) { return completionsOf(session, StageSubject::story(id), false); });
        const std::vector<StageCompletion> completions = co_await std::move(listing);
        if (std::any_of(completions.begin(), completions.end(), [](const StageCompletion &completion) {
                return completion.stage.storyStage() == StoryStage::subtasks;
            })) {
            auto warning = warnBuildStarted(id);
            co_await std::move(warning);
        }
    }
    if (show.subtaskID)
        co_return;
    std::string why;
    try {
        auto reviewing = startReview(show.storyID);
        co_await std::move(reviewing);
        co_return;
    } catch (...) {
        why = errorDescription(std::current_exception());
    }
    if (AppModel *session = model())
        session->setIssue("The verdict is recorded; the review of " + quotedName(story.title)
                          + " could not start: " + why);
}

} // namespace quorl
