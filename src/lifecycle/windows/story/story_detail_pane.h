#pragma once

#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class ProjectStore;
class StoryRecordPane;
struct ConversationViewServices;

// The detail of one story: its developer conversation when the host asks
// for it and the session has one, else the story's record, which offers
// "Start now" (and the host's "Dig deeper") only while the story is
// unallocated and nobody converses about it. Decided again whenever the
// session's conversations change.
class StoryDetailPane final : public QWidget {
    Q_OBJECT
public:
    using DigDeeperAction = std::function<void(const std::string &words)>;

    StoryDetailPane(AppModel &model, std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot,
        StoryEntry story, DigDeeperAction digDeeper, bool conversation, std::function<void()> started,
        EmbeddedPopOut popOut, const ConversationViewServices *services, QWidget *parent = nullptr);
    ~StoryDetailPane() override;

    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story);

    // Exactly one of these is set.
    EmbeddedConversation *conversationPane() const { return m_conversation; }
    StoryRecordPane *recordPane() const { return m_record; }

    // Opens one input in the decision window; nothing without a project
    // folder.
    static void openInput(AppModel &model, const ConversationViewServices *services, const QUuid &input);
    // Starts the story through the page actions, in a task that outlives
    // the pane: `started` runs on success, else the session's issue names
    // the story and the reason; `ended` runs after either.
    static void start(AppModel &model, StoryEntry story, std::function<void()> started, std::function<void()> ended);

private:
    enum class Shown { conversation, recordWithStart, record };
    static QCoro::Task<void> runStart(QPointer<AppModel> model, StoryEntry story, std::function<void()> started,
                                      std::function<void()> ended);
    void refresh();

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    StoryEntry m_story;
    DigDeeperAction m_digDeeper;
    bool m_wantsConversation;
    std::function<void()> m_started;
    EmbeddedPopOut m_popOut;
    const ConversationViewServices *m_services;
    std::optional<Shown> m_shown;
    QVBoxLayout *m_layout;
    EmbeddedConversation *m_conversation = nullptr;
    StoryRecordPane *m_record = nullptr;
};

} // namespace quorl
