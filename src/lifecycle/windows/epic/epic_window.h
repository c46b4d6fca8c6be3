#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/models/epic_peek_card.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/views/epic/epic_next_step.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class EpicProposalStories;
class EpicSectionList;
class EpicStoryList;
class EpicStoryPicker;
class EpicWindowHead;
class NextStepBar;
class ProjectStore;
class SidePopover;
class WorkPopoutHead;
struct ConversationViewServices;

// One epic: a head, a sidebar with its next step and sections, and the
// section the person picked in the detail area. It draws the snapshot its
// host hands in, looks the epic up again on every change and acts only
// through the session's page actions. In a peek a popped-out conversation
// first moves the epic (or the story) into its own work window.
class EpicWindow final : public QWidget, public SnapshotCard {
    Q_OBJECT
public:
    static constexpr double sidebarWidth = 320;
    static const char *const workScene;

    struct Hooks {
        // Moves the epic into its own window; does nothing there.
        std::function<void()> popOut;
        std::function<void()> close;
        // The host's own section state, told of every pick.
        std::function<void(const EpicSection &)> sectionChanged;
        const ConversationViewServices *conversations = nullptr;
    };

    EpicWindow(AppModel &model, std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot,
        QUuid epic, EpicSection section, bool windowed, Hooks hooks, QWidget *parent = nullptr);
    ~EpicWindow() override;

    // The host's newer snapshot; the panes shown take it as well.
    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot) override;
    void setSection(const EpicSection &section);

    const EpicSection &section() const { return m_section; }
    const std::optional<std::string> &issue() const { return m_issue; }
    // While a next step runs its control is off and a second press does
    // nothing, so a double click acts once.
    bool taking() const { return m_taking; }

    // Moves to the step's section at once, then runs the step's page action.
    void take(EpicNextStep::Action action, const EpicEntry &epic);
    void openInput(const QUuid &input);
    // Opens the story picker beside the proposed stories.
    void changeStories();
    // Closes the picker first, then replaces the epic's stories; a change
    // still running ignores another.
    void setStories(std::vector<QUuid> stories);
    bool changing() const { return m_changing; }
    bool settingStories() const { return m_settingStories; }
    const std::map<QUuid, bool> &phaseOpen() const { return m_phaseOpen; }
    // In a peek: the story into its own work window, then the peek closes.
    void popOutStory(const QUuid &story);

    // Null while the epic is gone from the snapshot.
    WorkPopoutHead *head() const { return m_head; }
    EpicWindowHead *sidebarHead() const { return m_sidebarHead; }
    EpicSectionList *sectionList() const { return m_sectionList; }
    NextStepBar *nextStep() const { return m_nextStep; }
    QPushButton *nextStepButton() const { return m_nextStepButton; }
    QLabel *issueLine() const { return m_issueLine; }
    QWidget *detail() const { return m_detail; }
    // One of the two is set, by the epic's form.
    EpicProposalStories *proposalStories() const { return m_proposalStories; }
    EpicStoryList *storyList() const { return m_storyList; }
    // Null unless the picker is open.
    EpicStoryPicker *picker() const;
    SidePopover *pickerPopover() const;

private:
    // What the detail area holds; an equal key keeps the pane and hands it
    // the new snapshot.
    struct DetailKey {
        EpicSection shown;
        std::shared_ptr<ConversationRuntime> runtime;
        bool found = false;
        bool operator==(const DetailKey &) const = default;
    };

    static QCoro::Task<void> runSetStories(QPointer<EpicWindow> window, QPointer<AppModel> model, QUuid epic,
                                           std::vector<QUuid> stories);
    static QCoro::Task<void> runTake(QPointer<EpicWindow> window, QPointer<AppModel> model,
                                     EpicNextStep::Action action, QUuid epic);
    std::shared_ptr<ConversationRuntime> roleConversation(const std::optional<QUuid> &id) const;
    DetailKey detailKey(const EpicEntry &epic) const;
    void refresh();
    void rebuildSidebar(const EpicEntry &epic);
    QWidget *nextStepArea(const EpicEntry &epic);
    QWidget *storyArea(const EpicEntry &epic);
    void closePicker();
    void refreshDetail(const EpicEntry &epic);
    bool updateDetail(const EpicEntry &epic);
    QWidget *makeDetail(const EpicEntry &epic, const DetailKey &key);
    QWidget *rolePlaceholder(const QString &label, const QString &note, bool notStarted) const;

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    QUuid m_epicID;
    EpicSection m_section;
    bool m_windowed;
    Hooks m_hooks;
    std::optional<std::string> m_issue;
    bool m_taking = false;
    std::map<QUuid, bool> m_phaseOpen;
    // The phase the person just opened or closed, eased by the next list.
    std::optional<QUuid> m_easedPhase;
    bool m_changing = false;
    bool m_settingStories = false;

    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    WorkPopoutHead *m_head = nullptr;
    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_sidebarColumn = nullptr;
    EpicWindowHead *m_sidebarHead = nullptr;
    EpicSectionList *m_sectionList = nullptr;
    NextStepBar *m_nextStep = nullptr;
    QPushButton *m_nextStepButton = nullptr;
    QLabel *m_issueLine = nullptr;
    QScrollArea *m_storyScroll = nullptr;
    EpicProposalStories *m_proposalStories = nullptr;
    EpicStoryList *m_storyList = nullptr;
    QPointer<SidePopover> m_pickerFrame;
    QVBoxLayout *m_detailColumn = nullptr;
    QWidget *m_detail = nullptr;
    std::optional<DetailKey> m_detailKey;
};

// The epic window as a page's peek, its conversations shown with `services`.
EpicCardMaker epicPeekCards(const ConversationViewServices *services);

} // namespace quorl
