#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorl {

class Clock;
class LifecycleActing;
class LifecycleActionSource;
class NoteComposer;

// The lifecycle part of one open conversation: the prompts of its requests
// bar, its inspector and its header. Main thread only. The actions return
// at once and finish in a task on the main thread; while one runs,
// `sending` keeps a second from starting. Every published change is
// announced through changed().
class ConversationLifecycleModel : public QObject {
    Q_OBJECT

public:
    ConversationLifecycleModel(const Clock &clock, LifecycleReading reading, QObject *parent = nullptr);

    const std::optional<ConversationLifecycle> &facts() const { return m_facts; }
    const std::optional<std::string> &issue() const { return m_issue; }
    const std::optional<InputVerdict> &writing() const { return m_writing; }
    // The review prompt sets the negative verdict whose note the person
    // writes in the composer.
    void setWriting(std::optional<InputVerdict> verdict);
    bool sending() const { return m_sending; }
    const std::optional<std::string> &verdictError() const { return m_verdictError; }

    // Never throws: the outcome is left in `facts` and `issue`. Loads are
    // not guarded; each applies its result when it completes.
    QCoro::Task<void> load(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project,
                           Conversation record, QUuid conversationID);

    void judge(InputVerdict verdict, LifecycleActionSource &model, std::optional<std::string> note,
               std::function<void()> done = {});
    void answer(const ConversationLifecycle::AskedQuestion &question,
                const std::optional<ConversationLifecycle::AskedQuestion::Choice> &option, const std::string &words,
                std::shared_ptr<ProjectStore> store, LifecycleActionSource &model, std::function<void()> done = {});
    void greenLight(const ConversationLifecycle::GreenLightWait &wait, LifecycleActionSource &model);
    bool canSendNote(const NoteComposer &composer) const;
    // The composer is held weakly: when it is gone by the time the answer
    // comes back, nothing is cleared.
    void sendNote(const std::shared_ptr<NoteComposer> &composer, LifecycleActionSource &model);

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    void assign(T &field, T value)
    {
        // The loads repeat every few seconds; one that finds what is shown
        // already announces nothing, so nothing is drawn again.
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT changed();
    }
    // Starts an action unless one runs; false when it may not start.
    bool begin();
    // Whether an action's success is to be applied: not when the model is
    // gone, nor when the action failed, whose sentence is then kept.
    static bool succeeded(const QPointer<ConversationLifecycleModel> &self, std::exception_ptr error);
    // Calls the caller's `done`, then ends the action.
    static void finished(const QPointer<ConversationLifecycleModel> &self, const std::function<void()> &done);
    // The page's actions, asked for before any wait: the page may close
    // while the action runs. Null, with the action ended, when it refuses.
    std::shared_ptr<LifecycleActing> actionsFrom(LifecycleActionSource &model);
    // The waits hold only values and reach the model through `self` once
    // each ends: the conversation may close, and its model with it.
    static QCoro::Task<void> loading(QPointer<ConversationLifecycleModel> self, std::shared_ptr<ProjectStore> store,
                                     std::optional<std::filesystem::path> project, Conversation record,
                                     QUuid conversationID, Date now, LifecycleReading reading);
    static QCoro::Task<void> judging(QPointer<ConversationLifecycleModel> self, QUuid input, InputVerdict verdict,
                                     std::optional<std::string> note, std::shared_ptr<LifecycleActing> actions,
                                     std::function<void()> done);
    static QCoro::Task<void> answering(QPointer<ConversationLifecycleModel> self, QUuid question,
                                       std::optional<QUuid> option, std::string text,
                                       std::shared_ptr<ProjectStore> store, std::shared_ptr<LifecycleActing> actions,
                                       std::function<void()> done);
    static QCoro::Task<void> greenLighting(QPointer<ConversationLifecycleModel> self, QUuid wait,
                                           std::shared_ptr<LifecycleActing> actions);

    const Clock &m_clock;
    LifecycleReading m_reading;
    std::optional<ConversationLifecycle> m_facts;
    std::optional<std::string> m_issue;
    std::optional<InputVerdict> m_writing;
    bool m_sending = false;
    std::optional<std::string> m_verdictError;
};

} // namespace quorl
