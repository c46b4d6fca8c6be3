#include "governance/views/governance_conversation_pane.h"

#include "app/conversations/conversation_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/views/embedded_conversation.h"
#include "conversations/views/transcript/after_change.h"
#include "governance/governance_authoring.h"
#include "governance/views/governance_work_watch.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The model's issue in place of a conversation, on the canvas.
class GovernancePaneIssue final : public QWidget {
public:
    explicit GovernancePaneIssue(QLabel *text)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        column->addWidget(text, 0, Qt::AlignTop | Qt::AlignLeft);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QuorlTheme::canvas.in(palette())); }
};

QCoro::Task<void> governancePaneLoadModels(AppModel &model, std::shared_ptr<ConversationRuntime> runtime)
{
    auto refreshing = refreshConversation(model, std::move(runtime), false);
    co_await std::move(refreshing);
}

} // namespace

GovernanceConversationPane::GovernanceConversationPane(AppModel &model, std::filesystem::path project,
                                                       GovernanceItem item, std::function<void(bool)> working,
                                                       const ConversationViewServices &services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_project(std::move(project)), m_item(std::move(item)),
      m_working(std::move(working)), m_services(services)
{
    setObjectName(QStringLiteral("governanceConversationPane"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_issue = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(12));
    m_issue->setObjectName(QStringLiteral("issue"));
    m_issue->setWordWrap(true);
    m_issue->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_stack->addWidget(new GovernancePaneIssue(m_issue));
    refreshAfterChanges(model, *this, [this] { refresh(); });
    refresh();
}

GovernanceConversationPane::~GovernanceConversationPane() = default;

void GovernanceConversationPane::setItem(GovernanceItem item)
{
    m_item = std::move(item);
    if (isVisible() && governanceDocumentPath(m_item, m_project) != m_openedFor)
        open();
    refresh();
}

std::shared_ptr<ConversationRuntime> GovernanceConversationPane::runtime() const
{
    return m_watch ? m_watch->runtime() : nullptr;
}

QString GovernanceConversationPane::issueText() const
{
    return m_issue->text();
}

void GovernanceConversationPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        open();
}

void GovernanceConversationPane::open()
{
    if (!m_model)
        return;
    m_openedFor = governanceDocumentPath(m_item, m_project);
    // A failure is the model's issue, which the pane then shows.
    m_model->openDocumentConversation(m_item, m_project);
    refresh();
}

void GovernanceConversationPane::refresh()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> found = m_model->documentConversation(m_item, m_project);
    if (!found) {
        m_issue->setText(QString::fromStdString(m_model->issue().value_or(std::string())));
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_watch && m_watch->runtime() == found)
        return;
    delete std::exchange(m_watch, nullptr);
    if (m_conversation) {
        m_conversation->setRuntime(found);
    } else {
        m_conversation = new EmbeddedConversation(*m_model, found, EmbeddedPopOut::alone(), m_services);
        m_stack->addWidget(m_conversation);
    }
    m_stack->setCurrentWidget(m_conversation);
    m_watch = new GovernanceWorkWatch(found, m_working, this);
    loadModels(found);
    m_watch->start();
}

void GovernanceConversationPane::loadModels(const std::shared_ptr<ConversationRuntime> &runtime)
{
    // The embedded view loads a missing history itself; a conversation
    // whose history is there but whose models were never read still asks.
    if (!runtime->models().empty() || (runtime->entries().empty() && runtime->record().sessionID))
        return;
    startDetached(governancePaneLoadModels(*m_model, runtime), m_model->sharedLog());
}

} // namespace quorl
