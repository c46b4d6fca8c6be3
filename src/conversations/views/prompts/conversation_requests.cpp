#include "conversations/views/prompts/conversation_requests.h"

#include "app/agents/agent_answers.h"
#include "app/agents/approval.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/prompts/question_prompt.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/approval_view.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/field_face.h"
#include "widgets/text/themed_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorl {

namespace {

QLabel *plainLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

ConversationRequests::ConversationRequests(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                           QWidget *parent)
    : QWidget(parent), m_model(model), m_runtime(runtime)
{
    setObjectName(QStringLiteral("requests"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_switcher = new QWidget;
    m_switcher->setObjectName(QStringLiteral("switcher"));
    m_switcher->setFont(QuorlTheme::font(13));
    auto *row = new QHBoxLayout(m_switcher);
    row->setContentsMargins(24, 12, 24, 0);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setFont(QuorlTheme::font(13, QFont::DemiBold));
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_picker = new QComboBox;
    drawOnFieldFace(*m_picker);
    m_picker->setObjectName(QStringLiteral("picker"));
    setAssistiveName(*m_picker, QStringLiteral("Request"));
    m_picker->setMaximumWidth(300);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const auto runtime = m_runtime.lock();
        if (runtime && index >= 0 && index < int(m_rows.size()))
            runtime->setSelectedApprovalID(m_rows[index].first);
    });
    row->addWidget(m_picker, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *kept = new QLabel(QStringLiteral("Unfinished answers are kept."));
    kept->setObjectName(QStringLiteral("kept"));
    kept->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(kept, 0, Qt::AlignVCenter);
    column->addWidget(m_switcher);

    m_area = new QWidget;
    auto *area = new QVBoxLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(8);
    m_errorRow = new QWidget;
    m_errorRow->setObjectName(QStringLiteral("responseError"));
    auto *errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(24, 8, 24, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(PromptParts::mark(QStringLiteral("exclamationmark.triangle"), 13, PromptParts::red), 0,
                        Qt::AlignTop);
    m_error = new ThemedLabel(QString(), PromptParts::red, QuorlTheme::font(13));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorRow->addWidget(m_error, 1);
    area->addWidget(m_errorRow);
    m_promptSlot = new QVBoxLayout;
    m_promptSlot->setContentsMargins(0, 0, 0, 0);
    area->addLayout(m_promptSlot);
    column->addWidget(m_area);

    refreshAfterChanges(*runtime, *this, [this] { refresh(); });
    refresh();
}

void ConversationRequests::refresh()
{
    const auto runtime = m_runtime.lock();
    if (!runtime) {
        replacePrompt(std::nullopt);
        return;
    }
    refreshSwitcher();
    const Approval *selected = runtime->selectedApproval();
    m_area->setVisible(selected != nullptr);
    if (!selected) {
        replacePrompt(std::nullopt);
        return;
    }
    m_error->setText(QString::fromStdString(selected->responseError.value_or(std::string())));
    m_errorRow->setVisible(selected->responseError.has_value());
    replacePrompt(Shown{selected->id, runtime->respondingApprovals().contains(selected->id),
                        selected->heldBy.has_value(), !selected->questions.empty(), runtime->record().provider});
}

void ConversationRequests::refreshSwitcher()
{
    const auto runtime = m_runtime.lock();
    const Approvals &approvals = runtime->approvals();
    m_switcher->setVisible(approvals.size() >= 2);
    std::vector<std::pair<QUuid, QString>> rows;
    for (std::size_t index = 0; index < approvals.size(); ++index)
        rows.emplace_back(approvals[index].id,
                          QString::number(index + 1) + QStringLiteral(". ") +
                              QString::fromStdString(approvals[index].label()));
    m_count->setText(QString::number(approvals.size()) + QStringLiteral(" requests"));
    if (rows != m_rows) {
        m_rows = std::move(rows);
        const QSignalBlocker quiet(m_picker);
        m_picker->clear();
        for (const auto &[id, title] : m_rows)
            m_picker->addItem(title, id);
    }
    if (const Approval *selected = runtime->selectedApproval()) {
        const QSignalBlocker quiet(m_picker);
        m_picker->setCurrentIndex(m_picker->findData(selected->id));
    }
}

void ConversationRequests::replacePrompt(std::optional<Shown> shown)
{
    if (shown == m_shown && (m_prompt || !shown))
        return;
    m_shown = shown;
    if (m_prompt) {
        // The prompt may be going away from inside its own button's click.
        m_prompt->hide();
        m_prompt->deleteLater();
        m_prompt = nullptr;
    }
    const auto runtime = m_runtime.lock();
    if (!shown || !runtime)
        return;
    const Approval *approval = runtime->selectedApproval();
    const QUuid id = shown->id;
    QPointer<AppModel> model(&m_model);
    std::weak_ptr<ConversationRuntime> weak = runtime;
    const auto answer = [model, weak, id](bool allow, std::map<std::string, std::string> answers,
                                          std::optional<PermissionGrant> grant) {
        const auto runtime = weak.lock();
        if (!model || !runtime)
            return;
        if (auto task = answerApproval(*model, runtime, id, allow, std::move(answers), std::move(grant)))
            startDetached(std::move(*task));
    };
    const auto respond = [answer](bool allow, const std::map<std::string, std::string> &answers) {
        answer(allow, answers, std::nullopt);
    };
    if (shown->held) {
        std::vector<std::string> questions;
        for (const JSONValue &question : approval->questions)
            questions.push_back(question["question"].string().value_or("Question"));
        m_prompt = heldCard(*approval->heldBy, questions);
    } else if (shown->questions) {
        QuestionPrompt::DraftBinding draft{
            [weak, id] {
                const auto runtime = weak.lock();
                return runtime ? runtime->questionDraft(id) : QuestionDraft();
            },
            [weak, id](const QuestionDraft &now) {
                if (const auto runtime = weak.lock())
                    runtime->setQuestionDraft(id, now);
            }};
        m_prompt = new QuestionPrompt(approval->questions, std::move(draft), shown->responding,
                                      approval->codexQuestions, respond);
    } else {
        ApprovalView::Always always;
        // Codex has no grant to remember a choice by.
        if (shown->provider == Provider::claude)
            always = [answer](const PermissionGrant &grant) { answer(true, {}, grant); };
        m_prompt = new ApprovalView(*approval, shown->responding, respond, always);
    }
    m_promptSlot->addWidget(m_prompt);
}

QWidget *ConversationRequests::heldCard(const std::string &heldBy, const std::vector<std::string> &questions)
{
    auto *outer = new QWidget;
    auto *margin = new QVBoxLayout(outer);
    margin->setContentsMargins(24, 12, 24, 12);
    // The rounded card a held request is shown on.
    auto *card = new FilledPanel(QuorlTheme::card, 1, 12);
    card->setObjectName(QStringLiteral("heldCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(PromptParts::mark(QStringLiteral("hand.raised"), 16, QuorlTheme::ink), 0, Qt::AlignVCenter);
    QLabel *handling = plainLabel(QStringLiteral("Asked a question — ") + QString::fromStdString(heldBy) +
                                 QStringLiteral(" is handling it"),
                             QuorlTheme::font(16, QFont::DemiBold));
    handling->setObjectName(QStringLiteral("heldTitle"));
    title->addWidget(handling, 1, Qt::AlignVCenter);
    column->addLayout(title);
    QLabel *context = plainLabel(QStringLiteral("It answers, or asks you. This request is shown here for context."),
                            QuorlTheme::font(13));
    context->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(context);
    for (const std::string &question : questions) {
        QLabel *line = plainLabel(QString::fromStdString(question), QuorlTheme::font(15));
        line->setObjectName(QStringLiteral("heldQuestion"));
        column->addWidget(line);
    }
    margin->addWidget(card);
    return outer;
}

} // namespace quorl
