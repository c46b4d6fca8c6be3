#include "conversations/lifecycle/conversation_lifecycle_model.h"

#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "record/operations/question_operations.h"
#include "record/project_store.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {

namespace {

std::string standardised(const std::filesystem::path &folder)
{
    std::string path = folder.lexically_normal().string();
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

// The page actions' answer, its failure handed back rather than thrown so
// that the caller settles its own state once, whichever way it went. (A
// task cannot carry an exception_ptr as its value, hence the wrapper.)
struct AnswerOutcome {
    std::exception_ptr error;
};

// The actions the page handed out stay usable after the page is gone.
QCoro::Task<AnswerOutcome> answerThroughActions(std::shared_ptr<LifecycleActing> actions, QUuid input,
                                                InputVerdict verdict, std::optional<std::string> words)
{
    try {
        // Named before it is awaited: g++ 12 frees an awaited temporary twice.
        auto reply = actions->answer(input, verdict, std::move(words));
        co_await reply;
    } catch (...) {
        co_return AnswerOutcome{std::current_exception()};
    }
    co_return AnswerOutcome{};
}

} // namespace

ConversationLifecycleModel::ConversationLifecycleModel(const Clock &clock, LifecycleReading reading, QObject *parent)
    : QObject(parent), m_clock(clock), m_reading(std::move(reading))
{
}

void ConversationLifecycleModel::setWriting(std::optional<InputVerdict> verdict)
{
    assign(m_writing, verdict);
}

QCoro::Task<void> ConversationLifecycleModel::load(std::shared_ptr<ProjectStore> store,
                                                   std::optional<std::filesystem::path> project, Conversation record,
                                                   QUuid conversationID)
{
    return loading(this, std::move(store), std::move(project), std::move(record), conversationID, m_clock.now(),
                   m_reading);
}

QCoro::Task<void> ConversationLifecycleModel::loading(QPointer<ConversationLifecycleModel> self,
                                                      std::shared_ptr<ProjectStore> store,
                                                      std::optional<std::filesystem::path> project,
                                                      Conversation record, QUuid conversationID, Date now,
                                                      LifecycleReading reading)
{
    if (!store) {
        self->assign(self->m_facts, std::optional<ConversationLifecycle>());
        self->assign(self->m_issue, std::optional<std::string>());
        co_return;
    }
    if (project && record.subject) {
        const std::string folder = record.workflowProject ? *record.workflowProject : record.project;
        if (standardised(folder) != standardised(*project)) {
            self->assign(self->m_facts, std::optional<ConversationLifecycle>());
            self->assign(self->m_issue, std::optional<std::string>("Its project is not open."));
            co_return;
        }
    }
    std::optional<ConversationLifecycle> loaded;
    std::exception_ptr error;
    try {
        // Named before it is awaited: g++ 12 destroys the temporaries of a
        // co_await expression twice.
        auto gathering = ConversationLifecycle::load(std::move(store), std::move(project), std::move(record),
                                                     conversationID, now, std::move(reading));
        loaded = co_await gathering;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        self->assign(self->m_issue, std::optional<std::string>(errorDescription(error)));
        co_return;
    }
    self->assign(self->m_facts, std::move(loaded));
    self->assign(self->m_issue, std::optional<std::string>());
    if (!self->m_facts->review && self->m_writing)
        self->assign(self->m_writing, std::optional<InputVerdict>());
}

bool ConversationLifecycleModel::begin()
{
    if (m_sending)
        return false;
    assign(m_sending, true);
    assign(m_verdictError, std::optional<std::string>());
    return true;
}

void ConversationLifecycleModel::finished(const QPointer<ConversationLifecycleModel> &self,
                                          const std::function<void()> &done)
{
    if (done)
        done();
    // `done` may have closed the conversation and the model with it.
    if (self)
        self->assign(self->m_sending, false);
}

bool ConversationLifecycleModel::succeeded(const QPointer<ConversationLifecycleModel> &self, std::exception_ptr error)
{
    if (!self)
        return false;
    if (!error)
        return true;
    self->assign(self->m_verdictError, std::optional<std::string>(errorDescription(error)));
    self->assign(self->m_sending, false);
    return false;
}

std::shared_ptr<LifecycleActing> ConversationLifecycleModel::actionsFrom(LifecycleActionSource &model)
{
    try {
        return model.actions();
    } catch (...) {
        succeeded(this, std::current_exception());
        return nullptr;
    }
}

void ConversationLifecycleModel::judge(InputVerdict verdict, LifecycleActionSource &model,
                                       std::optional<std::string> note, std::function<void()> done)
{
    if (!m_facts || !m_facts->review || m_sending)
        return;
    const QUuid input = m_facts->review->inputID;
    begin();
    if (auto actions = actionsFrom(model))
        judging(this, input, verdict, std::move(note), std::move(actions), std::move(done));
}

QCoro::Task<void> ConversationLifecycleModel::judging(QPointer<ConversationLifecycleModel> self, QUuid input,
                                                      InputVerdict verdict, std::optional<std::string> note,
                                                      std::shared_ptr<LifecycleActing> actions,
                                                      std::function<void()> done)
{
    auto answering = answerThroughActions(std::move(actions), input, verdict, std::move(note));
    const std::exception_ptr error = (co_await answering).error;
    if (!succeeded(self, error))
        co_return;
    self->assign(self->m_writing, std::optional<InputVerdict>());
    if (self->m_facts) {
        self->m_facts->review.reset();
        Q_EMIT self->changed();
    }
    finished(self, done);
}

void ConversationLifecycleModel::answer(const ConversationLifecycle::AskedQuestion &question,
                                        const std::optional<ConversationLifecycle::AskedQuestion::Choice> &option,
                                        const std::string &words, std::shared_ptr<ProjectStore> store,
                                        LifecycleActionSource &model, std::function<void()> done)
{
    const std::string text = option ? option->title : trimmedOfWhitespaceAndLineBreaks(words);
    if (m_sending || text.empty())
        return;
    begin();
    if (auto actions = actionsFrom(model))
        answering(this, question.id, option ? std::optional(option->id) : std::nullopt, text, std::move(store),
                  std::move(actions), std::move(done));
}

QCoro::Task<void> ConversationLifecycleModel::answering(QPointer<ConversationLifecycleModel> self, QUuid question,
                                                        std::optional<QUuid> option, std::string text,
                                                        std::shared_ptr<ProjectStore> store,
                                                        std::shared_ptr<LifecycleActing> actions,
                                                        std::function<void()> done)
{
    std::exception_ptr error;
    try {
        if (option && store) {
            auto choosing = store->perform(
                [option = *option, question](StoreSession &session) { choose(session, option, question); });
            co_await choosing;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        auto answering = answerThroughActions(std::move(actions), question, InputVerdict::answered, text);
        error = (co_await answering).error;
    }
    if (!succeeded(self, error))
        co_return;
    if (self->m_facts) {
        std::erase_if(self->m_facts->questions, [&](const auto &asked) { return asked.id == question; });
        Q_EMIT self->changed();
    }
    finished(self, done);
}

void ConversationLifecycleModel::greenLight(const ConversationLifecycle::GreenLightWait &wait,
                                            LifecycleActionSource &model)
{
    if (!begin())
        return;
    if (auto actions = actionsFrom(model))
        greenLighting(this, wait.id, std::move(actions));
}

QCoro::Task<void> ConversationLifecycleModel::greenLighting(QPointer<ConversationLifecycleModel> self, QUuid wait,
                                                            std::shared_ptr<LifecycleActing> actions)
{
    auto answering = answerThroughActions(std::move(actions), wait, InputVerdict::greenLight, std::nullopt);
    const std::exception_ptr error = (co_await answering).error;
    if (!succeeded(self, error))
        co_return;
    if (self->m_facts) {
        std::erase_if(self->m_facts->greenLights, [&](const auto &each) { return each.id == wait; });
        Q_EMIT self->changed();
    }
    self->assign(self->m_sending, false);
}

bool ConversationLifecycleModel::canSendNote(const NoteComposer &composer) const
{
    return m_writing && !m_sending && !trimmedOfWhitespaceAndLineBreaks(composer.draft()).empty()
        && !composer.hasStagedAttachments() && composer.stagingAttachments() == 0;
}

void ConversationLifecycleModel::sendNote(const std::shared_ptr<NoteComposer> &composer,
                                          LifecycleActionSource &model)
{
    if (!composer || !m_writing || !canSendNote(*composer))
        return;
    const InputVerdict verdict = *m_writing;
    std::string note = trimmedOfWhitespaceAndLineBreaks(composer->draft());
    const std::weak_ptr<NoteComposer> held = composer;
    judge(verdict, model, std::move(note), [held] {
        if (const auto alive = held.lock())
            alive->setDraft({});
    });
}

} // namespace quorl
