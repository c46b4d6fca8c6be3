#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/models/story_peek_card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QSettings;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationSplit;
class ProjectStore;
class StoryDetailPane;
class StoryRecordPane;
class WorkPopoutHead;
struct ConversationViewServices;

// One story by itself, in a peek over the Stories page or in its own work
// window: the head with its kicker, a bar to its epic when the host offers
// one, then in its own window its record beside its developer
// conversation, else the story detail pane. Its one action of its own
// sends an unallocated story back to Planning with the person's words.
class StoryPopout final : public QWidget, public StorySnapshotCard {
    Q_OBJECT
public:
    struct Hooks {
        // Moves the story into its own window; does nothing there.
        std::function<void()> popOut;
        // Opens the epic's window at this story; none offers no way there.
        std::function<void()> openEpic;
        std::function<void()> close;
        const ConversationViewServices *conversations = nullptr;
        // Where the split keeps its divider, shared by every story window.
        QSettings *defaults = nullptr;
    };

    StoryPopout(AppModel &model, std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot,
        StoryEntry story, bool windowed, Hooks hooks, QWidget *parent = nullptr);
    ~StoryPopout() override;

    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story) override;

    WorkPopoutHead *head() const { return m_head; }
    // Null without the epic bar.
    QWidget *epicBar() const { return m_epicBar; }
    // Exactly one of these is set.
    ConversationSplit *split() const { return m_split; }
    StoryDetailPane *detail() const { return m_detail; }

    // Sends the story back to Planning; closes on success.
    void digDeeper(const std::string &words);

private:
    static QCoro::Task<void> runDigDeeper(QPointer<AppModel> model, StoryEntry story, std::string words,
                                          std::function<void()> close);
    void refresh();
    void rebuildHead();

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    StoryEntry m_story;
    bool m_windowed;
    Hooks m_hooks;
    QVBoxLayout *m_layout;
    WorkPopoutHead *m_head = nullptr;
    QWidget *m_epicBar = nullptr;
    QWidget *m_body = nullptr;
    ConversationSplit *m_split = nullptr;
    StoryRecordPane *m_splitRecord = nullptr;
    StoryDetailPane *m_detail = nullptr;
};

} // namespace quorl
