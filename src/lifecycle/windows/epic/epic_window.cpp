#include "lifecycle/windows/epic/epic_window.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/epic_progress_text.h"
#include "lifecycle/pages/epic_settings_pane.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/epic/epic_proposal_stories.h"
#include "lifecycle/views/epic/epic_sections.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "lifecycle/windows/epic/epic_retro_pane.h"
#include "lifecycle/windows/epic/epic_section_list.h"
#include "lifecycle/windows/epic/epic_story_list.h"
#include "lifecycle/windows/epic/epic_window_head.h"
#include "lifecycle/windows/story/story_detail_pane.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/peeks/side_popover.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_trail.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quorl {

const char *const EpicWindow::workScene = "lifecycle-work";

namespace {

// The window's ground under every pane.
class EpicWindowGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

// The sidebar column, with the line between it and the detail area over
// its trailing edge.
class EpicWindowSidebar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(width() - 1, 0, 1, height()), LifecycleStyle::border.in(palette()));
    }
};

void epicWindowDrop(QWidget *&widget)
{
    // Later, not now: the widget may be the one whose signal is running.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

QString epicWindowActionTitle(EpicNextStep::Action action)
{
    switch (action) {
    case EpicNextStep::Action::startPlanning:
        return QStringLiteral("Start planning");
    case EpicNextStep::Action::updatePlan:
        return QStringLiteral("Update plan");
    case EpicNextStep::Action::startBuild:
        return QStringLiteral("Start build");
    }
    return QString();
}

} // namespace

EpicWindow::EpicWindow(AppModel &model, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, QUuid epic, EpicSection section, bool windowed, Hooks hooks,
    QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_epicID(epic),
      m_section(std::move(section)), m_windowed(windowed), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("epicWindow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ground = new EpicWindowGround(this);
    outer->addWidget(ground);
    m_layout = new QVBoxLayout(ground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A conversation that appears or goes may change the role panes.
    refreshAfterChanges(model.shared(), *this, [this] {
        const EpicEntry *epic = m_snapshot->epic(m_epicID);
        if (epic && m_head && detailKey(*epic) != m_detailKey)
            refreshDetail(*epic);
    });
    refresh();
}

EpicWindow::~EpicWindow()
{
    // A picker not yet deleted must not tell a window half gone.
    for (QFrame *frame : findChildren<QFrame *>(QStringLiteral("storyPicker"), Qt::FindDirectChildrenOnly))
        frame->disconnect(this);
}

void EpicWindow::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
    refresh();
}

void EpicWindow::setSection(const EpicSection &section)
{
    if (section == m_section)
        return;
    m_section = section;
    if (m_hooks.sectionChanged)
        m_hooks.sectionChanged(section);
    refresh();
}

void EpicWindow::refresh()
{
    if (!m_model)
        return;
    const EpicEntry *found = m_snapshot->epic(m_epicID);
    if (!found) {
        if (m_body && !m_head)
            return;
        epicWindowDrop(m_body);
        m_head = nullptr;
        m_sidebarHead = nullptr;
        m_sectionList = nullptr;
        m_nextStep = nullptr;
        m_nextStepButton = nullptr;
        m_issueLine = nullptr;
        m_storyScroll = nullptr;
        m_proposalStories = nullptr;
        m_storyList = nullptr;
        m_detail = nullptr;
        m_detailKey.reset();
        closePicker();
        m_body = new LifecycleRecordIssue(QStringLiteral("This epic is no longer in the record."));
        m_layout->addWidget(m_body);
        return;
    }
    const EpicEntry epic = *found;
    if (!m_head) {
        epicWindowDrop(m_body);
        m_body = new QWidget;
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_sidebar = new EpicWindowSidebar;
        m_sidebar->setObjectName(QStringLiteral("sidebar"));
        m_sidebar->setFixedWidth(px(sidebarWidth));
        m_sidebarColumn = new QVBoxLayout(m_sidebar);
        m_sidebarColumn->setContentsMargins(0, 0, 1, 0);
        m_sidebarColumn->setSpacing(0);
        row->addWidget(LifecycleParts::scrollingSidebar(m_sidebar, QStringLiteral("Epic sidebar")));
        auto *detailArea = new QWidget;
        m_detailColumn = new QVBoxLayout(detailArea);
        m_detailColumn->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detailArea, 1);
        column->addLayout(row, 1);
        m_layout->addWidget(m_body);
    }

    WorkPopoutHead::Fields fields;
    fields.kicker = QString::fromStdString(EpicProgressText::kicker(epic, *m_snapshot));
    fields.windowed = m_windowed;
    fields.palette = m_model->projectPalette();
    fields.popOut = m_hooks.popOut;
    fields.close = m_hooks.close;
    if (m_windowed)
        fields.trail = new WindowTrail(*m_model, WindowPlace(WorkspaceSection::epics, "Epics", epic.title));
    auto *head = new WorkPopoutHead(std::move(fields));
    // Drawn anew with every snapshot, every 5 s while the board reads again,
    // and with every pick, the head and the sidebar keep the keyboard at its
    // place among their controls: the control that had it goes with the old
    // ones, and the focus would go to nothing. The sidebar's place is noted
    // before the old head goes, which hands its focus on to the next control.
    redrawKeepingFocus(*m_sidebar, [&] {
        replaceKeepingFocus(m_head, [&] {
            auto *column = static_cast<QVBoxLayout *>(m_body->layout());
            if (m_head) {
                delete column->replaceWidget(m_head, head);
                QWidget *old = m_head;
                epicWindowDrop(old);
            } else {
                column->insertWidget(0, head);
            }
            m_head = head;
            return head;
        });
        rebuildSidebar(epic);
    });
    refreshDetail(epic);
}

void EpicWindow::rebuildSidebar(const EpicEntry &epic)
{
    // The stories keep their scroll place across a rebuild.
    const int scrolled = m_storyScroll ? m_storyScroll->verticalScrollBar()->value() : 0;
    m_storyScroll = nullptr;
    m_proposalStories = nullptr;
    m_storyList = nullptr;
    while (QLayoutItem *item = m_sidebarColumn->takeAt(0)) {
        QWidget *widget = item->widget();
        epicWindowDrop(widget);
        delete item;
    }
    m_nextStep = nullptr;
    m_nextStepButton = nullptr;
    m_issueLine = nullptr;

    m_sidebarHead = new EpicWindowHead(*m_model, epic, *m_snapshot, m_windowed, m_hooks.popOut,
        m_hooks.conversations ? m_hooks.conversations->scenes : nullptr);
    m_sidebarColumn->addWidget(m_sidebarHead);

    if (!epic.pickedUpAt)
        m_sidebarColumn->addWidget(nextStepArea(epic));
    m_sectionList = new EpicSectionList(EpicSections::entries(epic), m_section,
                                        [window = QPointer<EpicWindow>(this)](const EpicSection &section) {
                                            if (window)
                                                window->setSection(section);
                                        });
    m_sidebarColumn->addWidget(m_sectionList);

    m_storyScroll = new QScrollArea;
    passTabThrough(*m_storyScroll, QStringLiteral("Stories"));
    m_storyScroll->setObjectName(QStringLiteral("storyScroll"));
    m_storyScroll->setFrameShape(QFrame::NoFrame);
    m_storyScroll->setWidgetResizable(true);
    m_storyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_storyScroll->viewport()->setAutoFillBackground(false);
    QWidget *stories = storyArea(epic);
    m_storyScroll->setWidget(stories);
    // The scroll area fills its content by default; the sidebar's ground shows instead.
    stories->setAutoFillBackground(false);
    m_sidebarColumn->addWidget(m_storyScroll, 1);
    if (scrolled > 0)
        QTimer::singleShot(0, m_storyScroll, [scroll = QPointer<QScrollArea>(m_storyScroll), scrolled] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrolled);
        });
}

QWidget *EpicWindow::storyArea(const EpicEntry &epic)
{
    const QPointer<EpicWindow> self(this);
    if (epic.pickedUpAt) {
        EpicStoryList::Hooks hooks;
        hooks.pick = [self](const EpicSection &section) {
            if (self)
                self->setSection(section);
        };
        hooks.toggle = [self](const QUuid &phase, bool open) {
            if (!self)
                return;
            self->m_phaseOpen[phase] = open;
            self->m_easedPhase = phase;
            self->refresh();
        };
        hooks.openInput = [self](const QUuid &input) {
            if (self)
                self->openInput(input);
        };
        m_storyList = new EpicStoryList(
            epic, *m_snapshot, m_section, m_phaseOpen, std::move(hooks), std::exchange(m_easedPhase, std::nullopt));
        return m_storyList;
    }
    std::function<void()> change;
    // Stories change only before the build and while no planner writes.
    if (!epic.buildStartedAt && !epic.plannerWorking)
        change = [self] {
            if (self)
                self->changeStories();
        };
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(px(12), px(9.6), px(12), px(14.4));
    m_proposalStories = new EpicProposalStories(epic, *m_snapshot, std::move(change));
    column->addWidget(m_proposalStories);
    column->addStretch(1);
    if (m_settingStories && m_proposalStories->changeButton())
        m_proposalStories->changeButton()->setEnabled(false);
    return area;
}

EpicStoryPicker *EpicWindow::picker() const
{
    return m_pickerFrame ? m_pickerFrame->findChild<EpicStoryPicker *>() : nullptr;
}

SidePopover *EpicWindow::pickerPopover() const
{
    return m_pickerFrame;
}

void EpicWindow::changeStories()
{
    const EpicEntry *epic = m_snapshot->epic(m_epicID);
    if (!epic || m_settingStories)
        return;
    closePicker();
    m_changing = true;
    auto *popover = new SidePopover(this);
    popover->setObjectName(QStringLiteral("storyPicker"));
    const QPointer<EpicWindow> self(this);
    popover->setContent(new EpicStoryPicker(
        *epic, m_snapshot,
        [self](const std::string &, const std::vector<QUuid> &stories) {
            if (self)
                self->setStories(stories);
        },
        [self] {
            if (self)
                self->closePicker();
        }));
    // Dismissed by a click outside, it is no longer changing.
    connect(popover, &QObject::destroyed, this, [self] {
        if (self)
            self->m_changing = false;
    });
    m_pickerFrame = popover;
    // Its arrow on the proposed stories' trailing edge.
    popover->showBeside(m_proposalStories ? static_cast<QWidget *>(m_proposalStories) : m_sidebar);
}

void EpicWindow::closePicker()
{
    m_changing = false;
    if (m_pickerFrame) {
        SidePopover *popover = m_pickerFrame;
        m_pickerFrame = nullptr;
        popover->close();
    }
}

void EpicWindow::setStories(std::vector<QUuid> stories)
{
    closePicker();
    if (m_settingStories)
        return;
    m_settingStories = true;
    if (m_proposalStories && m_proposalStories->changeButton())
        m_proposalStories->changeButton()->setEnabled(false);
    startDetached(runSetStories(QPointer<EpicWindow>(this), m_model, m_epicID, std::move(stories)));
}

QCoro::Task<void> EpicWindow::runSetStories(QPointer<EpicWindow> window, QPointer<AppModel> model, QUuid epic,
                                            std::vector<QUuid> stories)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        std::shared_ptr<LifecycleActing> actions = model->actions();
        auto changing = actions->setStories(epic, std::move(stories));
        co_await std::move(changing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!window)
        co_return;
    window->m_settingStories = false;
    window->m_issue = std::move(failure);
    window->refresh();
}

QWidget *EpicWindow::nextStepArea(const EpicEntry &epic)
{
    const EpicNextStep step = EpicNextStep::of(epic);
    NextStepBar::Content content;
    content.lead = QString::fromStdString(step.lead);
    if (step.rest)
        content.rest = QString::fromStdString(*step.rest);
    content.tone = step.tone;
    content.working = step.working;
    content.inset = 14.4;
    if (step.goTo)
        content.goTo = NextStepBar::GoTo{QString::fromStdString(step.goToTitle),
                                         [window = QPointer<EpicWindow>(this), section = *step.goTo] {
                                             if (window)
                                                 window->setSection(section);
                                         }};
    if (step.action) {
        m_nextStepButton = new QPushButton(epicWindowActionTitle(*step.action));
        m_nextStepButton->setObjectName(QStringLiteral("nextStepAction"));
        m_nextStepButton->setEnabled(!m_taking);
        (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*m_nextStepButton);
        connect(m_nextStepButton, &QPushButton::clicked, this,
                [this, action = *step.action, epic] { take(action, epic); });
    }
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("nextStepArea"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_nextStep = new NextStepBar(std::move(content), m_nextStepButton);
    column->addWidget(m_nextStep);
    if (m_issue) {
        m_issueLine = new ThemedLabel(QString::fromStdString(*m_issue), LifecycleStyle::destructive,
                                      QuorlTheme::font(11));
        m_issueLine->setObjectName(QStringLiteral("issue"));
        m_issueLine->setWordWrap(true);
        m_issueLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_issueLine->setContentsMargins(px(14.4), px(7.2), px(14.4), px(7.2));
        // At most three lines.
        m_issueLine->setMaximumHeight(QFontMetrics(m_issueLine->font()).lineSpacing() * 3 + px(14.4));
        column->addWidget(m_issueLine);
    }
    return area;
}

void EpicWindow::take(EpicNextStep::Action action, const EpicEntry &epic)
{
    if (m_taking)
        return;
    m_taking = true;
    if (m_nextStepButton)
        m_nextStepButton->setEnabled(false);
    using Kind = EpicSection::Kind;
    setSection(EpicSection{action == EpicNextStep::Action::startBuild ? Kind::coordinator : Kind::planner,
                           std::nullopt});
    startDetached(runTake(QPointer<EpicWindow>(this), m_model, action, epic.id));
}

QCoro::Task<void> EpicWindow::runTake(QPointer<EpicWindow> window, QPointer<AppModel> model,
                                      EpicNextStep::Action action, QUuid epic)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        std::shared_ptr<LifecycleActing> actions = model->actions();
        if (action == EpicNextStep::Action::startBuild) {
            auto starting = actions->startBuild(epic);
            co_await std::move(starting);
        } else {
            auto planning = actions->planEpic(epic);
            co_await std::move(planning);
        }
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!window)
        co_return;
    window->m_taking = false;
    window->m_issue = std::move(failure);
    window->refresh();
}

void EpicWindow::openInput(const QUuid &input)
{
    if (m_model)
        StoryDetailPane::openInput(*m_model, m_hooks.conversations, input);
}

void EpicWindow::popOutStory(const QUuid &story)
{
    SceneRegistry *scenes = m_hooks.conversations ? m_hooks.conversations->scenes : nullptr;
    if (m_model && m_model->project() && scenes) {
        WorkPopoutTarget target;
        target.project = m_model->project()->string();
        target.story = story;
        scenes->open(QString::fromLatin1(workScene), windowValue(target));
    }
    if (m_hooks.close)
        m_hooks.close();
}

std::shared_ptr<ConversationRuntime> EpicWindow::roleConversation(const std::optional<QUuid> &id) const
{
    if (!id || !m_model)
        return nullptr;
    for (const std::shared_ptr<ConversationRuntime> &runtime : m_model->conversations())
        if (runtime->id() == *id)
            return runtime;
    return nullptr;
}

EpicWindow::DetailKey EpicWindow::detailKey(const EpicEntry &epic) const
{
    DetailKey key;
    key.shown = EpicSections::shown(epic, m_section);
    switch (key.shown.kind) {
    case EpicSection::Kind::story:
        key.found = m_snapshot->story(*key.shown.story) != nullptr;
        break;
    case EpicSection::Kind::planner:
        key.runtime = roleConversation(epic.plannerConversationID);
        break;
    case EpicSection::Kind::coordinator:
        if (epic.pickedUpAt)
            key.runtime = roleConversation(epic.coordinatorConversationID);
        break;
    default:
        break;
    }
    // A conversation shows only where the views' services are given.
    if (!m_hooks.conversations)
        key.runtime = nullptr;
    key.found = key.found || key.runtime;
    return key;
}

void EpicWindow::refreshDetail(const EpicEntry &epic)
{
    const DetailKey key = detailKey(epic);
    if (m_detail && m_detailKey == key && updateDetail(epic))
        return;
    epicWindowDrop(m_detail);
    m_detailKey = key;
    m_detail = makeDetail(epic, key);
    m_detailColumn->addWidget(m_detail);
}

bool EpicWindow::updateDetail(const EpicEntry &epic)
{
    if (auto *plan = qobject_cast<EpicPlanPane *>(m_detail))
        plan->setSnapshot(m_snapshot, epic);
    else if (auto *performance = qobject_cast<EpicPerformancePane *>(m_detail))
        performance->setSnapshot(m_snapshot, epic);
    else if (auto *retro = qobject_cast<EpicRetroPane *>(m_detail))
        retro->setEpic(epic);
    else if (auto *settings = qobject_cast<EpicSettingsPane *>(m_detail))
        settings->setSnapshot(m_snapshot, epic);
    else if (auto *story = qobject_cast<StoryDetailPane *>(m_detail))
        story->setSnapshot(m_snapshot, *m_snapshot->story(*m_detailKey->shown.story));
    // Role panes and notices are decided by the key alone.
    return true;
}

QWidget *EpicWindow::makeDetail(const EpicEntry &epic, const DetailKey &key)
{
    const QPointer<EpicWindow> self(this);
    const auto preview = [self](std::function<void(EpicWindow &)> act) {
        return EmbeddedPopOut::preview([self, act] {
            if (self)
                act(*self);
        });
    };
    const QString title = QString::fromStdString(epic.title);
    switch (key.shown.kind) {
    case EpicSection::Kind::story: {
        if (!key.found)
            return new LifecycleRecordIssue(QStringLiteral("This story is no longer in the record."));
        const QUuid story = *key.shown.story;
        EmbeddedPopOut popOut = m_windowed ? EmbeddedPopOut::alone()
                                           : preview([story](EpicWindow &window) { window.popOutStory(story); });
        return new StoryDetailPane(*m_model, m_store, m_snapshot, *m_snapshot->story(story), {}, true, {},
            std::move(popOut), m_hooks.conversations);
    }
    case EpicSection::Kind::planner:
    case EpicSection::Kind::coordinator: {
        const bool planner = key.shown.kind == EpicSection::Kind::planner;
        if (key.runtime) {
            EmbeddedPopOut popOut = m_windowed ? EmbeddedPopOut::alone() : preview([](EpicWindow &window) {
                if (window.m_hooks.popOut)
                    window.m_hooks.popOut();
            });
            return new EmbeddedConversation(*m_model, key.runtime, std::move(popOut), *m_hooks.conversations);
        }
        if (planner)
            return rolePlaceholder(QStringLiteral("Planner \u00b7 ") + title, EpicSections::plannerNote(epic),
                                   !epic.plannerConversationID);
        return rolePlaceholder(QStringLiteral("Coordinator \u00b7 ") + title, EpicSections::coordinatorNote(epic),
                               false);
    }
    case EpicSection::Kind::plan:
        return new EpicPlanPane(*m_model, m_store, m_snapshot, epic);
    case EpicSection::Kind::performance:
        return new EpicPerformancePane(m_model->services().clock, m_store, m_snapshot, epic);
    case EpicSection::Kind::retro:
        return new EpicRetroPane(*m_model, m_store, epic, m_hooks.conversations);
    case EpicSection::Kind::settings:
        return new EpicSettingsPane(*m_model, m_store, m_snapshot, epic, m_hooks.close);
    }
    return new QWidget;
}

QWidget *EpicWindow::rolePlaceholder(const QString &label, const QString &note, bool notStarted) const
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("rolePlaceholder"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WorkPaneHeader(label, note, nullptr));
    if (notStarted) {
        auto *text =
            new ThemedLabel(QStringLiteral("Not started"), LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
        text->setObjectName(QStringLiteral("notStarted"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
    } else {
        column->addStretch(1);
    }
    return pane;
}

EpicCardMaker epicPeekCards(const ConversationViewServices *services)
{
    return [services](AppModel &session, EpicPeekRequest request) -> QWidget * {
        EpicWindow::Hooks hooks;
        hooks.popOut = std::move(request.popOut);
        hooks.close = std::move(request.close);
        hooks.sectionChanged = std::move(request.sectionChanged);
        hooks.conversations = services;
        return new EpicWindow(session, std::move(request.store), std::move(request.snapshot), request.epic,
                              std::move(request.section), false, std::move(hooks));
    };
}

} // namespace quorl
