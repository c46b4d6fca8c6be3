#include "conversations/views/prompts/conversation_green_light_prompt.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/composer/prompt_button_style.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

ConversationGreenLightPrompt::ConversationGreenLightPrompt(LifecyclePromptModel &model,
                                                           ConversationLifecycleModel &lifecycle,
                                                           ConversationLifecycle::GreenLightWait wait,
                                                           DecisionOpener openDecision, QWidget *parent)
    : PromptBand(LifecycleStyle::amberLine, 0.07, 0.30, parent), m_model(model), m_lifecycle(&lifecycle),
      m_wait(std::move(wait)), m_openDecision(std::move(openDecision))
{
    setObjectName(QStringLiteral("greenLightPrompt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    column->addWidget(PromptParts::heading(QStringLiteral("hand.raised"), LifecycleStyle::amberLine,
                                           m_wait.replan ? QStringLiteral("Re-plan · waits for your sign-off")
                                                         : QStringLiteral("The plan waits for your sign-off")));

    const QString shown = QString::fromStdString(m_wait.changes.value_or(m_wait.epic));
    QLabel *text =
        PromptParts::text(shown, LifecycleStyle::foreground, QuorlTheme::font(12.5, QFont::DemiBold), 3, true);
    text->setObjectName(QStringLiteral("text"));
    text->setToolTip(shown);
    column->addWidget(text);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // Never disabled: the proposal can be read while a sign-off is written.
    QPushButton *see = PromptButtonStyle::button(QStringLiteral("See the changes"), false);
    see->setObjectName(QStringLiteral("seeChanges"));
    see->setToolTip(QStringLiteral("The proposal with what changed, and Send back"));
    connect(see, &QPushButton::clicked, this, [this] {
        if (const auto &project = m_model.project(); project && m_openDecision)
            m_openDecision({project->string(), m_wait.id});
    });
    row->addWidget(see, 0, Qt::AlignVCenter);
    m_signOff = PromptButtonStyle::button(QStringLiteral("Sign off"), true);
    m_signOff->setObjectName(QStringLiteral("signOff"));
    connect(m_signOff, &QPushButton::clicked, this, [this] {
        if (m_lifecycle)
            m_lifecycle->greenLight(m_wait, m_model);
    });
    row->addWidget(m_signOff, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);

    m_error = PromptParts::errorLine();
    column->addWidget(m_error);

    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] { refresh(); });
    refresh();
}

void ConversationGreenLightPrompt::refresh()
{
    m_signOff->setEnabled(m_lifecycle && !m_lifecycle->sending());
    PromptParts::showError(*m_error, m_lifecycle ? m_lifecycle->verdictError() : std::nullopt);
}

} // namespace quorl
