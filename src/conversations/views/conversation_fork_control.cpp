#include "conversations/views/conversation_fork_control.h"

#include "app/conversations/conversation_history_selection.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/views/conversation_save_record_control.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/text/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

QCoro::Task<void> forkAndOpen(QPointer<AppModel> model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                              ConversationForkControl::OpenConversation openConversation)
{
    if (!model)
        co_return;
    const std::shared_ptr<ConversationRuntime> made =
        co_await model->forkConversation(std::move(runtime), preview, std::nullopt);
    if (made && openConversation)
        openConversation(made->id(), preview);
}

} // namespace

ConversationForkDialog::ConversationForkDialog(bool preview, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("forkDialog"));
    const QString title =
        preview ? QStringLiteral("Fork this sample conversation?") : QStringLiteral("Fork this conversation?");
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    auto *heading = new ThemedLabel(title, QuorlTheme::ink, QuorlTheme::font(15, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(heading);
    auto *message = new ThemedLabel(
        QStringLiteral("The saved conversation is copied into a separate conversation. Your current draft stays "
                       "here. Project files and the original conversation stay as they are. No prompt is sent."),
        QuorlTheme::ink, QuorlTheme::font(13));
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *create = new QPushButton(preview ? QStringLiteral("Create sample fork") : QStringLiteral("Create fork"));
    create->setObjectName(QStringLiteral("create"));
    create->setDefault(true);
    for (QPushButton *button : {cancel, create}) {
        button->setFont(QuorlTheme::font(13));
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(380);
}

bool ConversationForkControl::canFork(const ConversationRuntime &runtime, bool preview)
{
    return !runtime.forking() && !runtime.historyReloadRequired() && !runtime.busy() && !runtime.loadingHistory()
           && !runtime.needsRecordSave() && runtime.approvals().empty()
           && (preview || runtime.record().sessionID.has_value());
}

ConversationForkControl::ConversationForkControl(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                 bool preview, OpenConversation openConversation, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(runtime), m_preview(preview),
      m_openConversation(std::move(openConversation))
{
    setObjectName(QStringLiteral("forkControl"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("fork"));
    m_button->setFont(QuorlTheme::font(13));
    drawIcon();
    connect(m_button, &QPushButton::clicked, this, [this] { confirm(); });
    column->addWidget(m_button, 0, Qt::AlignLeading);

    m_error = PromptParts::text(QString(), PromptParts::red, QuorlTheme::font(12), 6, true);
    m_error->setObjectName(QStringLiteral("forkError"));
    column->addWidget(m_error);

    m_saveRecord = new ConversationSaveRecordControl(model, runtime, preview);
    column->addWidget(m_saveRecord, 0, Qt::AlignLeading);

    refreshAfterChanges(*runtime, *this, [this] { refresh(); });
    refresh();
}

void ConversationForkControl::drawIcon()
{
    m_button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(QStringLiteral("arrow.triangle.branch"), 14,
                                                          QuorlTheme::ink.in(palette()), devicePixelRatioF()))));
}

void ConversationForkControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol is drawn in the ink of the appearance it was made in.
    if (event->type() == QEvent::PaletteChange && m_button)
        drawIcon();
}

void ConversationForkControl::refresh()
{
    const auto runtime = m_runtime.lock();
    const bool forking = runtime && runtime->forking();
    m_button->setText(forking ? QStringLiteral("Forking conversation…") : QStringLiteral("Fork conversation…"));
    m_button->setEnabled(runtime && canFork(*runtime, m_preview));
    const std::optional<std::string> error = runtime ? runtime->forkError() : std::nullopt;
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    m_error->setVisible(error.has_value());
    m_saveRecord->setVisible(error && runtime->needsRecordSave());
}

void ConversationForkControl::confirm()
{
    if (m_dialog)
        return;
    m_dialog = new ConversationForkDialog(m_preview, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this] {
        const auto runtime = m_runtime.lock();
        if (runtime)
            startDetached(forkAndOpen(m_model, runtime, m_preview, m_openConversation),
                          m_model ? m_model->sharedLog() : nullptr);
    });
    m_dialog->open();
}

} // namespace quorl
