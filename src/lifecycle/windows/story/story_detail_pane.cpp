#include "lifecycle/windows/story/story_detail_pane.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/composer/input_popout_target.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "lifecycle/windows/story/story_record_pane.h"
#include "record/project_store.h"
#include "widgets/layout/layout_emptying.h"

#include <QVBoxLayout>

namespace quorl {

StoryDetailPane::StoryDetailPane(AppModel &model, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story, DigDeeperAction digDeeper, bool conversation,
    std::function<void()> started, EmbeddedPopOut popOut, const ConversationViewServices *services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_snapshot(std::move(snapshot)),
      m_story(std::move(story)), m_digDeeper(std::move(digDeeper)), m_wantsConversation(conversation),
      m_started(std::move(started)), m_popOut(std::move(popOut)), m_services(services), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("storyDetailPane"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

StoryDetailPane::~StoryDetailPane() = default;

void StoryDetailPane::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story)
{
    m_snapshot = std::move(snapshot);
    m_story = std::move(story);
    refresh();
}

void StoryDetailPane::refresh()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> found = m_model->conversation(m_story.id, ConversationRole::developer);
    Shown shown = Shown::record;
    // Without the views' services a conversation cannot be drawn.
    if (m_wantsConversation && found && m_services)
        shown = Shown::conversation;
    else if (!found && m_story.column == StoryColumn::unallocated)
        shown = Shown::recordWithStart;
    if (m_shown == shown) {
        if (m_conversation)
            m_conversation->setRuntime(std::move(found));
        if (m_record)
            m_record->setSnapshot(m_snapshot, m_story);
        return;
    }
    m_shown = shown;
    emptyLayoutLater(*m_layout);
    m_conversation = nullptr;
    m_record = nullptr;
    if (shown == Shown::conversation) {
        m_conversation = new EmbeddedConversation(*m_model, std::move(found), m_popOut, *m_services);
        m_layout->addWidget(m_conversation);
        return;
    }
    QPointer<AppModel> model = m_model;
    const ConversationViewServices *services = m_services;
    StoryRecordPane::InputOpener opener = [model, services](const QUuid &input) {
        if (model)
            openInput(*model, services, input);
    };
    StoryRecordPane::StartAction starting;
    DigDeeperAction digging;
    if (shown == Shown::recordWithStart) {
        starting = [model, story = m_story, started = m_started](std::function<void()> ended) {
            if (model)
                start(*model, story, started, std::move(ended));
            else if (ended)
                ended();
        };
        digging = m_digDeeper;
    }
    m_record = new StoryRecordPane(m_store, std::move(opener), m_snapshot, m_story, std::move(starting),
                                   std::move(digging));
    m_layout->addWidget(m_record);
}

void StoryDetailPane::openInput(AppModel &model, const ConversationViewServices *services, const QUuid &input)
{
    const std::optional<std::filesystem::path> &project = model.project();
    if (!project || !services || !services->openDecision)
        return;
    services->openDecision(InputPopoutTarget{project->string(), input});
}

void StoryDetailPane::start(AppModel &model, StoryEntry story, std::function<void()> started,
                            std::function<void()> ended)
{
    startDetached(runStart(QPointer<AppModel>(&model), std::move(story), std::move(started), std::move(ended)));
}

QCoro::Task<void> StoryDetailPane::runStart(QPointer<AppModel> model, StoryEntry story, std::function<void()> started,
                                            std::function<void()> ended)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        std::shared_ptr<LifecycleActing> actions = model->actions();
        auto starting = actions->start(story.id);
        co_await std::move(starting);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (ended)
        ended();
    if (failure) {
        if (model)
            model->setIssue("\u2018" + story.title + "\u2019 could not start: " + *failure);
        co_return;
    }
    if (started)
        started();
}

} // namespace quorl
