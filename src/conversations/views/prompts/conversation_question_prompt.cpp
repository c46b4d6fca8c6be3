#include "conversations/views/prompts/conversation_question_prompt.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/composer/prompt_button_style.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

ConversationQuestionPrompt::ConversationQuestionPrompt(LifecyclePromptModel &model,
                                                       ConversationLifecycleModel &lifecycle,
                                                       ConversationLifecycle::AskedQuestion question, QWidget *parent)
    : PromptBand(question.now ? LifecycleStyle::amberLine : LifecycleStyle::blue, 0.07, 0.30, parent),
      m_model(model), m_lifecycle(&lifecycle), m_question(std::move(question))
{
    setObjectName(QStringLiteral("questionPrompt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    column->addWidget(PromptParts::heading(QStringLiteral("bubble.left"), accent(),
                                           m_question.now ? QStringLiteral("Needed now")
                                                          : QStringLiteral("Needed soon · it carries on meanwhile")));

    const QString text = QString::fromStdString(m_question.text);
    QLabel *asked =
        PromptParts::text(text, LifecycleStyle::foreground, QuorlTheme::font(12.5, QFont::DemiBold), 4, true);
    asked->setObjectName(QStringLiteral("question"));
    asked->setToolTip(text);
    column->addWidget(asked);

    if (m_question.stance) {
        const QString stance = QString::fromStdString(*m_question.stance);
        QLabel *lean = PromptParts::text(QStringLiteral("Its lean: ") + stance, LifecycleStyle::mutedForeground,
                                         QuorlTheme::font(11.5), 2, false);
        lean->setObjectName(QStringLiteral("stance"));
        lean->setToolTip(stance);
        column->addWidget(lean);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (const ConversationLifecycle::AskedQuestion::Choice &option : m_question.options) {
        const QString title = QString::fromStdString(option.title);
        QPushButton *button = PromptButtonStyle::button(title, false);
        button->setObjectName(QStringLiteral("option"));
        button->setToolTip(title);
        connect(button, &QPushButton::clicked, this, [this, option] {
            // The typed words stay: only a typed answer clears them.
            if (m_lifecycle)
                m_lifecycle->answer(m_question, option, std::string(), m_model.record(), m_model);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_options.push_back(button);
    }
    m_words = new QLineEdit;
    m_words->setObjectName(QStringLiteral("words"));
    m_words->setPlaceholderText(QStringLiteral("Answer in words"));
    setAssistiveName(*m_words, m_words->placeholderText());
    m_words->setFont(QuorlTheme::font(12));
    m_words->setMinimumWidth(160);
    connect(m_words, &QLineEdit::returnPressed, this, [this] { send(); });
    connect(m_words, &QLineEdit::textChanged, this, [this] { refresh(); });
    row->addWidget(m_words, 1, Qt::AlignVCenter);
    m_answer = PromptButtonStyle::button(QStringLiteral("Answer"), true);
    m_answer->setObjectName(QStringLiteral("answer"));
    connect(m_answer, &QPushButton::clicked, this, [this] { send(); });
    row->addWidget(m_answer, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_error = PromptParts::errorLine();
    column->addWidget(m_error);

    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] { refresh(); });
    refresh();
}

void ConversationQuestionPrompt::send()
{
    if (!m_lifecycle)
        return;
    QPointer<ConversationQuestionPrompt> self(this);
    m_lifecycle->answer(m_question, std::nullopt, m_words->text().toStdString(), m_model.record(), m_model, [self] {
        if (self)
            self->m_words->clear();
    });
}

void ConversationQuestionPrompt::refresh()
{
    const bool sending = !m_lifecycle || m_lifecycle->sending();
    for (QPushButton *option : m_options)
        option->setEnabled(!sending);
    m_answer->setEnabled(!sending && !m_words->text().trimmed().isEmpty());
    PromptParts::showError(*m_error, m_lifecycle ? m_lifecycle->verdictError() : std::nullopt);
}

} // namespace quorl
