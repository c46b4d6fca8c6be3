#include "lifecycle/windows/item/item_window.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_shared.h"
#include "app/model/app_model.h"
#include "app/window_place.h"
#include "conversations/views/conversation_split.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "core/workspace_section.h"
#include "lifecycle/engine/item_conversations.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/models/store_change_watch.h"
#include "lifecycle/pages/planning/item_menu.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_conversation_pane.h"
#include "record/project_store.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/layout/heads.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_trail.h"

#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

ItemWindow::ItemWindow(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid itemID, Hooks hooks,
                       QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_itemID(itemID), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("itemWindow"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, LifecycleStyle::background.in(palette()));
    colours.setColor(QPalette::WindowText, LifecycleStyle::foreground.in(palette()));
    setPalette(colours);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_head = head();
    m_layout->addWidget(m_head);
    // A failed priority change or deletion while the brief is up.
    m_issue = new ThemedLabel({}, LifecycleStyle::destructive, QuorlTheme::font(11));
    m_issue->setObjectName(QStringLiteral("windowIssue"));
    m_issue->setWordWrap(true);
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_issue->setContentsMargins(24, 7, 24, 7);
    m_issue->hide();
    m_layout->addWidget(m_issue);

    m_left = new QWidget;
    m_leftLayout = new QVBoxLayout(m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_message = new ThemedLabel({}, LifecycleStyle::destructive, QuorlTheme::font(15.6));
    m_message->setObjectName(QStringLiteral("windowError"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    const int inner = int(std::round(28.8));
    m_message->setContentsMargins(inner, inner, inner, inner);
    m_leftLayout->addWidget(m_message);
    // The small indicator of a first load, at the pane's top leading corner.
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("loading"));
    auto *waiting = new QVBoxLayout(m_loading);
    waiting->setContentsMargins(inner, inner, inner, inner);
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(96, 6);
    waiting->addWidget(bar, 0, Qt::AlignTop | Qt::AlignLeading);
    waiting->addStretch(1);
    m_leftLayout->addWidget(m_loading);

    QWidget *right = m_hooks.conversations
                         ? static_cast<QWidget *>(new ItemConversationPane(model, m_itemID, *m_hooks.conversations))
                         : new QWidget;
    m_split = new ConversationSplit(*m_hooks.defaults, QString::fromLatin1(ConversationSplit::itemKey), 320, m_left,
                                    right);
    m_layout->addWidget(m_split, 1);

    const std::shared_ptr<bool> alive = m_alive;
    m_changes = watchStoreChanges(model.services().hub, m_store.get(), [this, alive] {
        if (*alive)
            startDetached(load());
    });
    refreshAfterChanges(model.shared(), *this, [this] { watchPlanner(); });
    watchPlanner();
    rebuild();
}

void ItemWindow::watchPlanner()
{
    const std::shared_ptr<ConversationRuntime> planner = ItemConversations::runtime(m_model, m_itemID);
    if (planner && planner != m_planner.lock()) {
        m_planner = planner;
        refreshAfterChanges(*planner, *this, [this] { notePlannerStart(); });
    }
    notePlannerStart();
}

std::shared_ptr<ConversationRuntime> ItemWindow::followedPlanner() const
{
    std::shared_ptr<ConversationRuntime> planner = m_planner.lock();
    if (!planner || planner != ItemConversations::runtime(m_model, m_itemID))
        return nullptr;
    return planner;
}

std::optional<PlannerStartFailure> ItemWindow::plannerStartFailure() const
{
    const std::shared_ptr<ConversationRuntime> planner = followedPlanner();
    std::optional<std::string> cause = planner ? planner->startFailure() : std::nullopt;
    if (!cause)
        return std::nullopt;
    return PlannerStartFailure{planner->id(), std::move(*cause)};
}

bool ItemWindow::plannerStarting() const
{
    const std::shared_ptr<ConversationRuntime> planner = followedPlanner();
    return planner && planner->startingAgain();
}

void ItemWindow::notePlannerStart()
{
    if (!m_detail)
        return;
    std::optional<PlannerStartFailure> failure = plannerStartFailure();
    const bool starting = plannerStarting();
    if (failure == m_detail->startFailure && starting == m_detail->plannerStarting)
        return;
    m_detail->startFailure = std::move(failure);
    m_detail->plannerStarting = starting;
    rebuild();
}

ItemWindow::~ItemWindow()
{
    *m_alive = false;
}

void ItemWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    startDetached(load());
}

QCoro::Task<void> ItemWindow::load()
{
    return loading(this);
}

QCoro::Task<void> ItemWindow::loading(QPointer<ItemWindow> self)
{
    if (!self->m_model || !self->m_store)
        co_return;
    const Date now = self->m_model->services().clock.now();
    std::optional<ItemDetail> loaded;
    std::optional<std::string> failure;
    try {
        auto reading = ItemDetail::load(self->m_itemID, self->m_store, now);
        loaded = co_await std::move(reading);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (loaded) {
        loaded->startFailure = self->plannerStartFailure();
        loaded->plannerStarting = self->plannerStarting();
    }
    self->m_detail = std::move(loaded);
    self->m_error = std::move(failure);
    self->rebuild();
}

QWidget *ItemWindow::head()
{
    const std::optional<std::string> title = m_detail ? std::optional(m_detail->title) : std::nullopt;
    QWidget *trail = m_model ? new WindowTrail(*m_model, WindowPlace(WorkspaceSection::planning, "Planning", title))
                             : nullptr;
    const ProjectPalette palette = m_model ? m_model->projectPalette() : ProjectPalette{};
    QWidget *more = nullptr;
    if (m_detail && !m_detail->resolution) {
        const QPointer<ItemWindow> self(this);
        ItemMenu menu;
        menu.priority = m_detail->priority;
        menu.setPriority = [self](ItemPriority priority) {
            if (self)
                self->setPriority(priority);
        };
        menu.remove = [self] {
            if (self)
                self->askToDelete();
        };
        auto *actions = new LifecycleParts::MoreMenu(QStringLiteral("Actions"), [menu](QMenu &shown) { menu.fill(shown); });
        actions->setObjectName(QStringLiteral("itemActions"));
        // The head stands on the project's colour.
        actions->standOn(palette.muted);
        more = actions;
    }
    return new LifecycleParts::PopoutHead(palette, trail, more, nullptr);
}

void ItemWindow::rebuild()
{
    // The head is made anew with every load: a control of it that held the
    // focus hands it to the same place in the new head.
    replaceKeepingFocus(m_head, [this] {
        QWidget *head = this->head();
        delete m_layout->replaceWidget(m_head, head);
        delete m_head;
        m_head = head;
        return head;
    });

    m_issue->setVisible(m_detail && m_error);
    m_issue->setText(m_detail && m_error ? QString::fromStdString(*m_error) : QString());
    if (!m_detail) {
        delete m_brief;
        m_brief = nullptr;
        m_message->setText(m_error ? QString::fromStdString(*m_error) : QString());
        m_message->setVisible(m_error.has_value());
        m_loading->setVisible(!m_error);
        return;
    }
    m_message->hide();
    m_loading->hide();
    if (m_brief) {
        m_brief->setDetail(*m_detail);
        return;
    }
    m_brief = new ItemBrief(*m_model, *m_detail, QuestionDrafts::shared(), ItemSectionRequest::shared(),
                            m_hooks.conversations);
    m_leftLayout->addWidget(m_brief);
    // The window opens on its loading line, with nothing the keyboard can
    // stand on but the head: the brief, once there, takes the focus, so
    // that its first control (a new item's "Start discussion") answers the
    // keyboard at once. A focus already in the conversation beside it (its
    // composer takes it as it shows) stays there.
    QWidget *focused = window()->focusWidget();
    if (!focused || focused == window() || m_head->isAncestorOf(focused))
        focusFirstControl(*m_brief);
}

void ItemWindow::fail(std::string sentence)
{
    m_error = std::move(sentence);
    rebuild();
}

void ItemWindow::setPriority(ItemPriority priority)
{
    startDetached(runPriority(this, m_model, m_itemID, priority));
}

QCoro::Task<void> ItemWindow::runPriority(QPointer<ItemWindow> window, QPointer<AppModel> model, QUuid item,
                                          ItemPriority priority)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            co_return;
        const std::shared_ptr<LifecycleActing> actions = model->actions();
        auto setting = actions->setSettings(item, ItemSettingsChange{priority, std::nullopt, std::nullopt});
        co_await std::move(setting);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && window)
        window->fail(*failure);
}

void ItemWindow::askToDelete()
{
    delete m_deleteDialog;
    QMessageBox *box = LifecyclePlanningPage::deleteConfirmation(m_detail ? std::optional(m_detail->title)
                                                                          : std::optional<std::string>(),
                                                                 this);
    m_deleteDialog = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto *confirm = box->findChild<QPushButton *>(QStringLiteral("confirmDelete"));
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *clicked) {
        if (clicked == confirm)
            startDetached(runDelete(this, m_model, m_itemID));
    });
    box->open();
}

QCoro::Task<void> ItemWindow::runDelete(QPointer<ItemWindow> window, QPointer<AppModel> model, QUuid item)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            co_return;
        const std::shared_ptr<LifecycleActing> actions = model->actions();
        auto deleting = actions->deleteItem(item);
        co_await std::move(deleting);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!window)
        co_return;
    if (failure) {
        window->fail(*failure);
        co_return;
    }
    if (window->m_hooks.close)
        window->m_hooks.close();
}

} // namespace quorl
