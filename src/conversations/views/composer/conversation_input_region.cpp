#include "conversations/views/composer/conversation_input_region.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/composer/conversation_composer.h"
#include "conversations/views/conversation_failure_log.h"
#include "conversations/views/conversation_save_record_control.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/conversation_working_glow.h"
#include "conversations/views/prompts/conversation_green_light_prompt.h"
#include "conversations/views/prompts/conversation_questions_bar.h"
#include "conversations/views/prompts/conversation_requests.h"
#include "conversations/views/prompts/conversation_review_prompt.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "core/text/joined_text.h"
#include "core/text/user_characters.h"
#include "platform/theme/system_colours.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace {

using ConversationViewParts::secondary;

// A row of work under way: a turning indicator, placed as told, and what
// the row says beside it.
QWidget *underWayRow(Qt::Alignment indicatorPlace, QLayout *says)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // The indicator starts hidden; here it shows for as long as its row.
    QWidget *indicator = PromptParts::spinner();
    line->addWidget(indicator, 0, indicatorPlace);
    indicator->show();
    line->addLayout(says, 1);
    return row;
}

using ConversationViewParts::qt;

// The band just above the region: the glow while the agent works, faded in
// from nothing at its top, else the region's shadow cast upwards. It takes
// no clicks and says nothing to accessibility.
class RegionEdge final : public QWidget {
public:
    RegionEdge(Clock &clock, SystemMotion &motion, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("inputEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        m_glow = new ConversationWorkingGlow(clock, motion, this);
        m_glow->setObjectName(QStringLiteral("glow"));
        auto *fade = new QGraphicsOpacityEffect(m_glow);
        QLinearGradient mask(0, 0, 0, ConversationInputRegion::edgeHeight);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(1, Qt::black);
        fade->setOpacity(1);
        fade->setOpacityMask(mask);
        m_glow->setGraphicsEffect(fade);
        m_glow->hide();
    }

    void setGlowing(bool glowing)
    {
        m_glow->setVisible(glowing);
        update();
    }
    bool glowing() const { return m_glow->isVisibleTo(this); }

protected:
    void resizeEvent(QResizeEvent *) override { m_glow->setGeometry(rect()); }
    void paintEvent(QPaintEvent *) override
    {
        if (glowing())
            return;
        // Black at 0.12 with a 5-point blur, 3 points up: what shows above
        // the edge is the blur's outer half.
        QPainter painter(this);
        QLinearGradient shadow(0, height() - 8, 0, height());
        shadow.setColorAt(0, QColor(0, 0, 0, 0));
        shadow.setColorAt(1, QColor(0, 0, 0, int(0.12 * 255 * 0.6)));
        painter.fillRect(QRectF(0, height() - 8, width(), 8), shadow);
    }

private:
    ConversationWorkingGlow *m_glow;
};

// An agent's own text reaches these rows unchanged; a message of megabytes,
// wrapped in a label, held the window for seconds at every layout. The
// beginning says the cause; the rest is the agent's detail.
constexpr qsizetype statusRowCharacters = 600;

QString statusRowText(const std::optional<std::string> &text)
{
    const QString whole = qt(text.value_or(""));
    if (const auto cut = offsetAfterCharacters(whole, statusRowCharacters))
        return whole.left(*cut) + QChar(0x2026);
    return whole;
}

} // namespace

ConversationAuraState conversationAura(const ConversationRuntime &runtime, const ConversationLifecycleModel &lifecycle)
{
    const bool review = lifecycle.facts() && lifecycle.facts()->review;
    return withReview(runtime.auraState(), review);
}

bool answersQuestionsHere(const ConversationRuntime &runtime)
{
    const Approval *selected = runtime.selectedApproval();
    return selected && !selected->questions.empty() && !selected->heldBy;
}

ConversationInputRegion::ConversationInputRegion(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                 ConversationLifecycleModel &lifecycle, ComposerEditorHandle &handle,
                                                 const ConversationViewServices &services, bool preview,
                                                 ConversationHosting hosting, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_lifecycle(&lifecycle),
      m_services(services), m_preview(preview), m_hosting(hosting)
{
    setObjectName(QStringLiteral("inputRegion"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 1, 0, 0);
    m_rows->setSpacing(0);

    m_error = ConversationViewParts::text({}, QuorlTheme::font(15), SystemColours::redText, true);
    m_error->setObjectName(QStringLiteral("error"));
    auto *failure = new QWidget;
    auto *failureColumn = new QVBoxLayout(failure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(6);
    failureColumn->addWidget(ConversationViewParts::symbolLine(QStringLiteral("exclamationmark.circle"), 15,
                                                               SystemColours::red, m_error, 6));
    // The error says what the agent program said; the log line behind it
    // carries when, and what Quorl itself noted of the failure.
    m_showLog = new QPushButton(QStringLiteral("Show log"));
    m_showLog->setObjectName(QStringLiteral("showLog"));
    m_showLog->setFont(QuorlTheme::font(13));
    m_showLog->setToolTip(QStringLiteral("Show what the application log noted of this failure"));
    connect(m_showLog, &QPushButton::clicked, this, [this] {
        m_logShown = !m_logShown;
        refresh();
    });
    // An agent that never got going has no turn to send a message into:
    // its opening goes again, once the person has mended the cause.
    m_startAgain = new QPushButton(QStringLiteral("Start again"));
    m_startAgain->setObjectName(QStringLiteral("startAgain"));
    m_startAgain->setFont(QuorlTheme::font(13));
    m_startAgain->setToolTip(QStringLiteral("Send the agent its opening again"));
    connect(m_startAgain, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->startAgain(*m_runtime);
    });
    // Start again that met the same failure would leave the row as it
    // was: it says that the turn went again.
    m_failedAgain = ConversationViewParts::text(QStringLiteral("Started again; it failed the same way."),
                                                QuorlTheme::font(12), secondary, false);
    m_failedAgain->setObjectName(QStringLiteral("failedAgain"));
    m_errorLog = ConversationViewParts::text({}, QuorlTheme::font(12), secondary, true);
    m_errorLog->setObjectName(QStringLiteral("errorLog"));
    auto *logColumn = new QVBoxLayout;
    logColumn->setContentsMargins(15 + 6, 0, 0, 0);
    logColumn->setSpacing(6);
    auto *errorButtons = new QHBoxLayout;
    errorButtons->setSpacing(6);
    errorButtons->addWidget(m_startAgain);
    errorButtons->addWidget(m_showLog);
    errorButtons->addStretch(1);
    logColumn->addWidget(m_failedAgain);
    logColumn->addLayout(errorButtons);
    logColumn->addWidget(m_errorLog);
    failureColumn->addLayout(logColumn);
    m_errorRow = padded(failure, "errorRow");

    auto *startingText = new QVBoxLayout;
    startingText->addWidget(
        ConversationViewParts::text(QStringLiteral("Starting again\u2026"), QuorlTheme::font(14), secondary, false));
    m_startingAgainRow = padded(underWayRow(Qt::AlignVCenter, startingText), "startingAgainRow");

    m_notice = ConversationViewParts::text({}, QuorlTheme::font(14), secondary, false);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_noticeRow = padded(m_notice, "noticeRow");

    auto *history = new QWidget;
    auto *historyColumn = new QVBoxLayout(history);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    historyColumn->setSpacing(6);
    m_historyError = ConversationViewParts::text({}, QuorlTheme::font(13), SystemColours::redText, true);
    m_historyError->setObjectName(QStringLiteral("historyActionError"));
    historyColumn->addWidget(m_historyError);
    historyColumn->addWidget(new ConversationSaveRecordControl(model, m_runtime, preview), 0, Qt::AlignLeading);
    m_historyRow = padded(history, "historyActionRow");

    auto *retryColumn = new QVBoxLayout;
    retryColumn->setSpacing(3);
    retryColumn->addWidget(ConversationViewParts::text(QStringLiteral("Codex is retrying"),
                                                       QuorlTheme::font(14, QFont::DemiBold), QuorlTheme::ink, false));
    m_retry = ConversationViewParts::text({}, QuorlTheme::font(14), secondary, true);
    m_retry->setObjectName(QStringLiteral("codexRetry"));
    retryColumn->addWidget(m_retry);
    retryColumn->addWidget(ConversationViewParts::text(QStringLiteral("Your message has not been resent by Quorl."),
                                                       QuorlTheme::font(12), secondary, false));
    m_retryRow = padded(underWayRow(Qt::AlignTop, retryColumn), "codexRetryRow");

    m_lifecycleRows = new QWidget(this);
    m_lifecycleLayout = new QVBoxLayout(m_lifecycleRows);
    m_lifecycleLayout->setContentsMargins(0, 0, 0, 0);
    m_lifecycleLayout->setSpacing(0);
    m_rows->addWidget(m_lifecycleRows);

    m_held = ConversationViewParts::text({}, QuorlTheme::font(13), QuorlTheme::ink, false);
    m_held->setObjectName(QStringLiteral("heldQuestions"));
    m_heldRow = padded(ConversationViewParts::symbolLine(QStringLiteral("hand.raised"), 13, QuorlTheme::ink, m_held, 6),
                       "heldQuestionsRow");

    m_requests = new ConversationRequests(model, m_runtime, this);
    m_rows->addWidget(m_requests);
    m_composer = new ConversationComposer(model, m_runtime, lifecycle, handle, preview, this);
    m_rows->addWidget(m_composer);

    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] {
        refreshLifecycle();
        refresh();
    });
    refreshLifecycle();
    refresh();
}

ConversationInputRegion::~ConversationInputRegion()
{
    delete m_edge;
}

QWidget *ConversationInputRegion::padded(QWidget *content, const char *name)
{
    auto *row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(content);
    m_rows->addWidget(row);
    return row;
}

void ConversationInputRegion::takeKeyboard()
{
    QWidget *prompt = m_requests ? m_requests->prompt() : nullptr;
    if (m_composer->isHidden() && prompt && prompt->focusPolicy() != Qt::NoFocus)
        prompt->setFocus(Qt::OtherFocusReason);
    else
        m_composer->setComposing(true);
}

void ConversationInputRegion::refresh()
{
    if (!m_lifecycle)
        return;
    const ConversationRuntime &runtime = *m_runtime;
    m_errorRow->setVisible(runtime.error().has_value());
    m_error->setText(statusRowText(runtime.error()));
    const std::optional<QString> logged =
        runtime.error() && m_model ? loggedLineOfError(m_model->log(), *runtime.error()) : std::nullopt;
    m_logShown = m_logShown && logged;
    m_showLog->setVisible(logged.has_value());
    m_showLog->setText(m_logShown ? QStringLiteral("Hide log") : QStringLiteral("Show log"));
    m_errorLog->setVisible(m_logShown);
    m_errorLog->setText(logged.value_or(QString()));
    m_startAgain->setVisible(runtime.startFailure().has_value());
    m_failedAgain->setVisible(runtime.failedAgainAlike());
    m_startingAgainRow->setVisible(runtime.startingAgain());
    m_noticeRow->setVisible(runtime.notice().has_value());
    m_notice->setText(statusRowText(runtime.notice()));
    const bool historyFailed = runtime.needsRecordSave() && runtime.historyActionError();
    m_historyRow->setVisible(historyFailed);
    m_historyError->setText(statusRowText(runtime.historyActionError()));
    m_retryRow->setVisible(runtime.codexRetry().has_value());
    m_retry->setText(statusRowText(runtime.codexRetry()));

    const std::vector<std::string> &holding = runtime.galleryHoldingQuestions();
    m_heldRow->setVisible(!holding.empty());
    m_held->setText(QString::number(holding.size()) + QStringLiteral(" questions waiting from ")
                    + qt(joinedText(holding, ", ")) + QStringLiteral(". It gets to them once you answer its question below."));

    const Approval *selected = runtime.selectedApproval();
    const bool composerShown = !selected || selected->questions.empty();
    // A question that takes the place of the message box the person was in
    // takes the keyboard with it, so its number keys answer it; hidden, the
    // box would hand the focus to the next button in the window. Focus
    // elsewhere (another conversation in the same window) stays where it is.
    const QWidget *held = window()->focusWidget();
    if (!composerShown && !m_composer->isHidden() && held && m_composer->isAncestorOf(held))
        QMetaObject::invokeMethod(
            this,
            [requests = QPointer<ConversationRequests>(m_requests)] {
                if (QWidget *prompt = requests ? requests->prompt() : nullptr;
                    prompt && prompt->focusPolicy() != Qt::NoFocus)
                    prompt->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    m_composer->setVisible(composerShown);

    const ConversationAuraState aura = conversationAura(runtime, *m_lifecycle);
    const bool questionsHere = answersQuestionsHere(runtime);
    const bool changed = aura != m_aura || questionsHere != m_questionsHere;
    m_aura = aura;
    m_questionsHere = questionsHere;
    if (auto *edge = static_cast<RegionEdge *>(m_edge))
        edge->setGlowing(showsWorkingGlow(aura));
    setSizePolicy(QSizePolicy::Preferred, questionsHere ? QSizePolicy::Minimum : QSizePolicy::Maximum);
    update();
    if (changed)
        Q_EMIT stateChanged();
}

void ConversationInputRegion::refreshLifecycle()
{
    if (!m_lifecycle || !m_model)
        return;
    const std::optional<ConversationLifecycle> &facts = m_lifecycle->facts();
    std::optional<ConversationLifecycle::Review> review;
    if (facts && facts->review && !m_hosting.contains(ConversationHosting::hidesReview))
        review = facts->review;
    const std::vector<ConversationLifecycle::GreenLightWait> greenLights =
        facts ? facts->greenLights : std::vector<ConversationLifecycle::GreenLightWait>{};
    std::vector<ConversationLifecycle::AskedQuestion> questions;
    if (facts && !m_hosting.contains(ConversationHosting::hidesQuestions))
        questions = facts->questions;

    if (review != m_shownReview) {
        delete std::exchange(m_review, nullptr);
        m_shownReview = review;
        if (review) {
            m_review = new ConversationReviewPrompt(*m_model, *m_lifecycle, *review, m_services.shows,
                                                    m_services.browsers, m_services.openDecision);
            m_lifecycleLayout->insertWidget(0, m_review);
        }
    }
    if (greenLights != m_shownGreenLights) {
        for (ConversationGreenLightPrompt *prompt : std::exchange(m_greenLights, {}))
            delete prompt;
        m_shownGreenLights = greenLights;
        int at = m_review ? 1 : 0;
        for (const ConversationLifecycle::GreenLightWait &wait : greenLights) {
            auto *prompt = new ConversationGreenLightPrompt(*m_model, *m_lifecycle, wait, m_services.openDecision);
            m_lifecycleLayout->insertWidget(at++, prompt);
            m_greenLights.push_back(prompt);
        }
    }
    if (questions.empty()) {
        delete std::exchange(m_questions, nullptr);
    } else if (!m_questions) {
        m_questions = new ConversationQuestionsBar(*m_model, *m_lifecycle, questions);
        m_lifecycleLayout->addWidget(m_questions);
    } else if (m_questions->questions() != questions) {
        m_questions->setQuestions(questions);
    }
    m_lifecycleRows->setVisible(m_review || !m_greenLights.empty() || m_questions);
}

void ConversationInputRegion::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), inputBackground(m_aura).in(palette()));
    painter.fillRect(QRect(0, 0, width(), 1), QuorlTheme::border.in(palette()));
}

void ConversationInputRegion::placeEdge()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    if (!m_edge) {
        m_edge = new RegionEdge(m_services.clock, m_services.motion, host);
        static_cast<RegionEdge *>(m_edge)->setGlowing(showsWorkingGlow(m_aura));
    }
    m_edge->setGeometry(x(), y() - edgeHeight, width(), edgeHeight);
    m_edge->setVisible(isVisible());
    m_edge->raise();
}

void ConversationInputRegion::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeEdge();
}

void ConversationInputRegion::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEdge();
}

void ConversationInputRegion::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeEdge();
}

void ConversationInputRegion::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_edge)
        m_edge->hide();
}

} // namespace quorl
