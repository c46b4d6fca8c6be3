#include "lifecycle/windows/decision/decision_verdict_bar.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/quorl_theme.h"
#include "record/operations/question_operations.h"
#include "record/project_store.h"
#include "record/setup/setup_part.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/words_field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

std::string verdictBarFailure(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const QuorlError *>(&error))
        return own->message();
    return error.what();
}

VerdictButtonStyle::Style verdictBarLook(InputDetail::Verdict::Style style)
{
    switch (style) {
    case InputDetail::Verdict::Style::good:
        return VerdictButtonStyle::Style::good;
    case InputDetail::Verdict::Style::primary:
        return VerdictButtonStyle::Style::primary;
    case InputDetail::Verdict::Style::plain:
        break;
    }
    return VerdictButtonStyle::Style::plain;
}

QString lowerPart(SetupPart part)
{
    const std::string_view words = title(part);
    return QString::fromUtf8(words.data(), qsizetype(words.size())).toLower();
}

} // namespace

DecisionVerdictBar::DecisionVerdictBar(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID,
                                       InputDetail detail, std::function<void()> close, QWidget *parent)
    : VerdictBar(parent), m_model(&model), m_store(std::move(store)), m_inputID(inputID), m_detail(std::move(detail)),
      m_close(std::move(close)), m_row(new QHBoxLayout)
{
    setObjectName(QStringLiteral("decisionVerdictBar"));
    // The decision view's bar is one row, and narrower at the sides than a
    // record window's.
    column().setContentsMargins(px(19.2), px(14.4), px(19.2), px(14.4));
    column().addLayout(m_row);
    m_row->setSpacing(px(9.6));
    m_errorLine = new ThemedLabel({}, LifecycleStyle::destructive, QuorlTheme::font(11), this);
    m_errorLine->setObjectName(QStringLiteral("verdictError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setMaximumHeight(QFontMetrics(m_errorLine->font()).lineSpacing() * 2 + 2);
    m_errorLine->hide();
    rebuild();
}

void DecisionVerdictBar::tap(const InputDetail::Verdict &verdict)
{
    if (verdict.page) {
        WorkRoute::shared().setEpic(m_detail.epic ? std::optional<EpicRoute>(EpicRoute{*m_detail.epic, {EpicSection::Kind::plan, {}}})
                                                  : std::nullopt);
        if (m_model)
            m_model->navigate(*verdict.page);
        if (m_close)
            m_close();
        return;
    }
    if (verdict.needsText) {
        m_writing = verdict;
        m_text.clear();
        rebuild();
        return;
    }
    submit(verdict);
}

void DecisionVerdictBar::submit(const InputDetail::Verdict &verdict)
{
    if (!verdict.verdict || m_sending)
        return;
    // An option's verdict answers with the option's title, never the note.
    const std::string answer = verdict.option ? verdict.title : m_text.trimmed().toStdString();
    m_sending = true;
    refreshEnabled();
    startDetached(sendTask(QPointer<DecisionVerdictBar>(this), verdict,
                           answer.empty() ? std::nullopt : std::optional<std::string>(answer)));
}

QCoro::Task<void> DecisionVerdictBar::sendTask(QPointer<DecisionVerdictBar> bar, InputDetail::Verdict verdict,
                                               std::optional<std::string> answer)
{
    std::optional<std::string> failure;
    try {
        const std::shared_ptr<ProjectStore> store = bar->m_store;
        const QUuid input = bar->m_inputID;
        if (verdict.option) {
            auto choosing = store->transaction(
                [option = *verdict.option, input](StoreSession &session) { return choose(session, option, input); });
            co_await std::move(choosing);
        }
        if (!bar || !bar->m_model)
            co_return;
        const std::shared_ptr<LifecycleActing> actions = bar->m_model->actions();
        auto answering = actions->answer(input, *verdict.verdict, std::move(answer));
        co_await std::move(answering);
    } catch (const std::exception &error) {
        failure = verdictBarFailure(error);
    }
    if (bar)
        bar->finish(std::move(failure));
}

void DecisionVerdictBar::finish(std::optional<std::string> failure)
{
    m_sending = false;
    if (!failure) {
        if (m_close)
            m_close();
        return;
    }
    m_error = std::move(failure);
    m_errorLine->setText(QString::fromStdString(*m_error));
    m_errorLine->show();
    refreshEnabled();
}

void DecisionVerdictBar::cancel()
{
    m_writing.reset();
    m_text.clear();
    rebuild();
}

void DecisionVerdictBar::rebuild()
{
    if (m_controls) {
        m_row->removeWidget(m_controls);
        // Gone at once: its buttons may be the ones whose click is under way.
        m_controls->hide();
        m_controls->deleteLater();
    }
    m_field = nullptr;
    while (m_row->count() > 0)
        delete m_row->takeAt(0);
    m_controls = new QWidget(this);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(px(9.6));
    if (m_writing) {
        const bool answering = m_writing->verdict == InputVerdict::answered;
        m_field = new LifecycleWordsField(answering ? QStringLiteral("Your answer") : QStringLiteral("What should change"),
                                          m_text, QString::fromStdString(m_writing->title).remove(QChar(0x2026)),
                                          m_writing->textOptional, [this] { submit(*m_writing); }, [this] { cancel(); },
                                          m_controls);
        connect(m_field, &LifecycleWordsField::textChanged, this, [this](const QString &text) {
            m_text = text;
            refreshEnabled();
        });
        controls->addWidget(m_field, 1);
    } else {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(px(9.6));
        if (m_detail.setUp) {
            const QString part = lowerPart(*m_detail.setUp);
            auto *setUp = new ProjectManagerSetUp(QStringLiteral("Ask the project manager to set up ") + part,
                                                  m_detail.setUp, true, m_controls);
            setUp->setObjectName(QStringLiteral("setUpButton"));
            // After the button has asked the project manager.
            connect(setUp, &QAbstractButton::clicked, this, [this] {
                if (m_close)
                    m_close();
            });
            buttons->addWidget(setUp);
        }
        for (const InputDetail::Verdict &verdict : m_detail.verdicts) {
            auto *button = new QPushButton(QString::fromStdString(verdict.title), m_controls);
            button->setObjectName(QStringLiteral("verdictButton"));
            button->setFont(QuorlTheme::font(15.6, QFont::Medium));
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            (new VerdictButtonStyle(verdictBarLook(verdict.style)))->apply(*button);
            connect(button, &QPushButton::clicked, this, [this, verdict] { tap(verdict); });
            buttons->addWidget(button);
        }
        auto *stack = new QVBoxLayout;
        stack->setSpacing(px(9.6));
        stack->addLayout(buttons);
        if (m_detail.after) {
            auto *after = new ThemedLabel(QString::fromStdString(*m_detail.after), LifecycleStyle::mutedForeground,
                                          QuorlTheme::font(13.2), m_controls);
            after->setObjectName(QStringLiteral("afterText"));
            after->setWordWrap(true);
            after->setMaximumWidth(px(691.2));
            stack->addWidget(after);
        }
        buttons->addStretch(1);
        controls->addLayout(stack, 1);
    }
    m_row->addWidget(m_controls, 1);
    m_row->addWidget(m_errorLine, 0, Qt::AlignVCenter);
    refreshEnabled();
}

void DecisionVerdictBar::refreshEnabled()
{
    for (QPushButton *button : m_controls->findChildren<QPushButton *>(QStringLiteral("verdictButton")))
        button->setEnabled(!m_sending);
    if (m_field)
        m_field->actionButton().setEnabled(!m_sending && LifecycleWordsField::enabled(m_text, m_writing->textOptional));
}

} // namespace quorl
