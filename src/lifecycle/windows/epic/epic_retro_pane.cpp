#include "lifecycle/windows/epic/epic_retro_pane.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/engine/snapshot/retro_rows.h"
#include "lifecycle/pages/retro_tick.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/windows/epic/report_card_text.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

QPushButton *retroPaneButton(const QString &label, const QString &symbol, const QString &help, QWidget *on)
{
    auto *button = new QPushButton(label);
    button->setIcon(QIcon(
        QPixmap::fromImage(drawSymbol(symbol, 12, QuorlTheme::ink.in(on->palette()), on->devicePixelRatioF()))));
    button->setIconSize(QSize(12, 12));
    button->setToolTip(help);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    return button;
}

} // namespace

EpicRetroPane::EpicRetroPane(AppModel &model, std::shared_ptr<ProjectStore> store, EpicEntry epic,
                             const ConversationViewServices *services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_epic(std::move(epic)), m_services(services),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("retroPane"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

EpicRetroPane::~EpicRetroPane() = default;

void EpicRetroPane::setEpic(EpicEntry epic)
{
    if (epic == m_epic)
        return;
    m_epic = std::move(epic);
    refresh();
}

QString EpicRetroPane::actRequest(const std::string &title)
{
    return RetroActions::actRequest(title);
}

std::shared_ptr<ConversationRuntime> EpicRetroPane::runtime() const
{
    if (!m_model || !m_epic.retroConversationID)
        return nullptr;
    for (const std::shared_ptr<ConversationRuntime> &runtime : m_model->conversations())
        if (runtime && runtime->id() == *m_epic.retroConversationID)
            return runtime;
    return nullptr;
}

void EpicRetroPane::refresh()
{
    std::shared_ptr<ConversationRuntime> live = runtime();
    if (live != m_watched) {
        m_watched = live;
        // The start control follows the conversation's busy flag.
        if (auto *old = findChild<QObject *>(QStringLiteral("retroWatch"), Qt::FindDirectChildrenOnly))
            delete old;
        if (m_watched) {
            auto *watch = new QObject(this);
            watch->setObjectName(QStringLiteral("retroWatch"));
            refreshAfterChanges(*m_watched, *watch, [this] { rebuildHeader(); });
        }
    }
    rebuildHeader();
    rebuildBody();
}

void EpicRetroPane::rebuildHeader()
{
    const std::shared_ptr<ConversationRuntime> live = runtime();
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(WorkPaneHeader::spacing));
    m_start = m_conversation = nullptr;
    m_tick = nullptr;
    if (m_epic.reportCard) {
        if (live) {
            m_conversation = retroPaneButton(QStringLiteral("Conversation"), QStringLiteral("bubble.left"),
                                             QStringLiteral("The retro's conversation, in its own window"), this);
            m_conversation->setObjectName(QStringLiteral("retroConversation"));
            const QUuid id = live->id();
            const ConversationViewServices *services = m_services;
            connect(m_conversation, &QPushButton::clicked, this, [services, id] {
                if (services && services->openConversationWindow)
                    services->openConversationWindow(id, false);
            });
            row->addWidget(m_conversation);
        }
        row->addWidget(new ProjectManagerCommand(QStringLiteral("Act on it"), actRequest(m_epic.title), false));
        const bool closed = m_epic.retroClosedAt.has_value();
        m_tick = new RetroTick(closed, [pane = QPointer<EpicRetroPane>(this), closed] {
            if (pane && pane->m_model)
                RetroActions::tick(pane->m_epic.id, !closed, pane->m_store, *pane->m_model);
        });
        row->addWidget(m_tick);
    } else {
        const bool busy = live && live->busy();
        const QString label =
            (live || m_epic.retroConversationID) ? QStringLiteral("Start again") : QStringLiteral("Start");
        m_start = retroPaneButton(label, QStringLiteral("arrow.clockwise"),
                                  busy ? QStringLiteral("The retro is working") : QString::fromLatin1(startHelp), this);
        m_start->setObjectName(QStringLiteral("retroStart"));
        m_start->setEnabled(!m_starting && !busy);
        connect(m_start, &QPushButton::clicked, this, &EpicRetroPane::startAgain);
        row->addWidget(m_start);
    }
    auto *header = new WorkPaneHeader(QStringLiteral("Retro"), QString::fromStdString(RetroTexts::note(m_epic)),
                                      trailing);
    replaceInLayoutLater(*m_layout, m_header, header);
    m_header = header;
}

void EpicRetroPane::rebuildBody()
{
    const std::shared_ptr<ConversationRuntime> live = runtime();
    // The same conversation keeps its view, and the same card its text.
    if (!m_epic.reportCard && live && m_embedded && m_embedded->runtime() == live)
        return;
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_card = nullptr;
    m_embedded = nullptr;
    if (m_epic.reportCard) {
        auto *scroll = new QScrollArea;
        passTabThrough(*scroll, QStringLiteral("Retrospective"));
        scroll->setObjectName(QStringLiteral("cardScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *content = new QWidget;
        auto *across = new QHBoxLayout(content);
        across->setContentsMargins(0, 0, 0, 0);
        auto *inset = new QWidget;
        inset->setObjectName(QStringLiteral("cardInset"));
        inset->setMaximumWidth(px(cardWidth));
        auto *column = new QVBoxLayout(inset);
        column->setContentsMargins(px(19.2), px(19.2), px(19.2), px(19.2));
        m_card = new ReportCardText(QString::fromStdString(*m_epic.reportCard));
        column->addWidget(m_card);
        column->addStretch(1);
        // The card takes the width up to its bound; what is left stays empty
        // beyond its trailing edge.
        inset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        across->addWidget(inset, 1);
        across->addStretch(0);
        scroll->setWidget(content);
        m_body = scroll;
    } else if (live && m_model && m_services) {
        m_embedded = new EmbeddedConversation(*m_model, live, EmbeddedPopOut::alone(), *m_services);
        m_body = m_embedded;
    } else {
        m_body = new QWidget;
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(px(19.2), px(19.2), px(19.2), px(19.2));
        auto *line = new ThemedLabel(m_epic.retroConversationID
                                         ? QStringLiteral("The retro's conversation is not in this app.")
                                         : QStringLiteral("No retro has started for this epic."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
        line->setObjectName(QStringLiteral("retroLine"));
        column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
    }
    m_layout->addWidget(m_body, 1);
}

void EpicRetroPane::startAgain()
{
    if (!m_model || m_starting)
        return;
    // Without the engine the click must still say why nothing started.
    if (!EngineHandle(*m_model).isOpen()) {
        m_model->setIssue(std::string("The retro could not start: No project record is open."));
        return;
    }
    m_starting = true;
    rebuildHeader();
    startDetached(runRestart(QPointer<EpicRetroPane>(this), m_model, m_epic.id));
}

QCoro::Task<void> EpicRetroPane::runRestart(QPointer<EpicRetroPane> pane, QPointer<AppModel> model, QUuid epic)
{
    std::optional<std::string> failure;
    try {
        if (!model)
            throw QuorlError("No project record is open.");
        const EngineHandle engine(*model);
        auto restarting = engine.run(&LifecycleEngine::restartRetro, epic);
        co_await std::move(restarting);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && model)
        model->setIssue("The retro could not start: " + *failure);
    if (!pane)
        co_return;
    pane->m_starting = false;
    pane->rebuildHeader();
}

} // namespace quorl
