#include "conversations/windows/conversations_section.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/conversation_view.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/cut_short_callout.h"
#include "conversations/windows/conversation_sidebar.h"
#include "conversations/windows/conversations_toolbar.h"
#include "core/time/interface_locale.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "window_kit/unavailable_content.h"

#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The list's column: the card colour, faded, over the window's canvas.
class SidebarColumn final : public QWidget {
public:
    explicit SidebarColumn(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("sidebarColumn")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), faded(QuorlTheme::card.in(palette()), 0.65));
    }
};

} // namespace

ConversationsSection::ConversationsSection(AppModel &model, const ConversationViewServices &services,
                                           SceneRegistry &scenes, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services), m_split(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(new SidebarColumn(m_split)), m_detail(new QWidget(m_split)),
      m_detailStack(new QStackedLayout(m_detail))
{
    setObjectName(QStringLiteral("conversationsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ConversationsToolbar(model, model.conversationNavigation, this));

    auto *list = new QVBoxLayout(m_sidebar);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(new CutShortCallout(model, interfaceLocale(), zone, m_sidebar));
    list->addWidget(new ConversationSidebar(model, model.conversationNavigation, scenes, services.clock, zone,
                                            m_sidebar),
                    1);
    m_sidebar->setMinimumWidth(sidebarMinimum);
    m_sidebar->setMaximumWidth(sidebarMaximum);

    m_detail->setObjectName(QStringLiteral("conversationDetail"));
    m_split->setObjectName(QStringLiteral("conversationSplit"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({sidebarIdeal, 10000});
    column->addWidget(m_split, 1);

    refreshAfterChanges(model, *this, [this] { showSelection(); });
    showSelection();
}

ConversationsSection::~ConversationsSection() = default;

QWidget *ConversationsSection::makeEmptyState()
{
    auto *empty = new UnavailableContent(QStringLiteral("Your conversations"),
                                         QStringLiteral("bubble.left.and.bubble.right"),
                                         QStringLiteral("Start a conversation with Claude in this project."), m_detail);
    empty->setObjectName(QStringLiteral("conversationsEmpty"));
    QPointer<AppModel> model = m_model;
    if (m_model && m_model->project())
        empty->addAction(QStringLiteral("New Conversation"), [model] {
            if (model)
                model->newConversation(Provider::claude);
        })->setObjectName(QStringLiteral("newConversation"));
    empty->addAction(QStringLiteral("Open Project…"), [model] {
        if (model)
            model->chooseProject();
    })->setObjectName(QStringLiteral("openProject"));
    return empty;
}

void ConversationsSection::showSelection()
{
    if (!m_model)
        return;
    const std::shared_ptr<ConversationRuntime> runtime = m_model->selected();
    const std::optional<QUuid> id = runtime ? std::optional(runtime->id()) : std::nullopt;
    const bool withProject = m_model->project().has_value();
    if (id == m_shownID && (id || (m_empty && withProject == m_shownWithProject)))
        return;
    m_shownID = id;
    m_shownWithProject = withProject;
    // The old page goes at once, so it stops following its conversation.
    if (m_view) {
        m_detailStack->removeWidget(m_view);
        delete m_view;
        m_view = nullptr;
    }
    if (m_empty) {
        m_detailStack->removeWidget(m_empty);
        delete m_empty;
        m_empty = nullptr;
    }
    if (runtime) {
        m_view = new ConversationView(*m_model, runtime, m_services, {}, m_detail);
        m_detailStack->addWidget(m_view);
        m_detailStack->setCurrentWidget(m_view);
    } else {
        m_empty = makeEmptyState();
        m_detailStack->addWidget(m_empty);
        m_detailStack->setCurrentWidget(m_empty);
    }
}

} // namespace quorl
