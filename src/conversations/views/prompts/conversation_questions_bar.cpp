#include "conversations/views/prompts/conversation_questions_bar.h"

#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/prompts/conversation_question_prompt.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr int headerHeight = 30;

// A whole row that is clickable, with no button chrome of its own.
class HeaderButton final : public QAbstractButton {
public:
    HeaderButton() { setCursor(Qt::PointingHandCursor); }

    QSize sizeHint() const override { return {layout() ? layout()->sizeHint().width() : 0, headerHeight}; }

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

ConversationQuestionsBar::ConversationQuestionsBar(LifecyclePromptModel &model, ConversationLifecycleModel &lifecycle,
                                                   std::vector<ConversationLifecycle::AskedQuestion> questions,
                                                   QWidget *parent)
    : PromptBand(LifecycleStyle::blue, 0.07, 0.30, parent), m_model(model), m_lifecycle(&lifecycle)
{
    setObjectName(QStringLiteral("questionsBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HeaderButton;
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setCheckable(true);
    m_header->setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(7);
    m_chevron = PromptParts::mark(QStringLiteral("chevron.right"), 10, LifecycleStyle::mutedForeground);
    m_chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_bubble = PromptParts::mark(QStringLiteral("bubble.left"), 11, accent());
    m_bubble->setObjectName(QStringLiteral("bubble"));
    row->addWidget(m_bubble, 0, Qt::AlignVCenter);
    m_count = new ThemedLabel(QString(), LifecycleStyle::foreground, QuorlTheme::font(12, QFont::DemiBold));
    m_count->setObjectName(QStringLiteral("count"));
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    // In the amber of text: the amber line reads at 3.2:1 on white.
    m_neededNow = new ThemedLabel(QString(), LifecycleStyle::amberText, QuorlTheme::font(12));
    m_neededNow->setObjectName(QStringLiteral("neededNow"));
    row->addWidget(m_neededNow, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The header's children must not take its clicks, and draw their text
    // in their own colour rather than the button's.
    for (QWidget *child : m_header->findChildren<QWidget *>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setForegroundRole(QPalette::WindowText);
    }
    connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    column->addWidget(m_header);

    m_topLine = new QWidget;
    m_topLine->setFixedHeight(1);
    m_topLine->hide();
    column->addWidget(m_topLine);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("questions"));
    m_content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_list->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_content->installEventFilter(this);
    m_scroll = new QScrollArea;
    passTabThrough(*m_scroll, QStringLiteral("Questions"));
    m_scroll->setObjectName(QStringLiteral("list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFixedHeight(1);
    m_scroll->hide();
    column->addWidget(m_scroll);
    // The bottom line of the band.
    column->addSpacing(1);

    m_turning.setDuration(150);
    m_turning.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_turning, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_chevron->setTurn(value.toDouble()); });

    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] {
        if (m_lifecycle)
            setQuestions(m_lifecycle->facts() ? m_lifecycle->facts()->questions
                                              : std::vector<ConversationLifecycle::AskedQuestion>{});
    });
    setQuestions(std::move(questions));
}

int ConversationQuestionsBar::needed() const
{
    return int(std::count_if(m_questions.begin(), m_questions.end(),
                             [](const auto &question) { return question.now; }));
}

void ConversationQuestionsBar::setQuestions(std::vector<ConversationLifecycle::AskedQuestion> questions)
{
    // Every write of the lifecycle model is announced; most leave the
    // questions as they were.
    if (!m_prompts.empty() && questions == m_questions)
        return;
    m_questions = std::move(questions);
    std::map<QUuid, ConversationQuestionPrompt *> kept;
    for (const auto &question : m_questions) {
        const auto found = m_prompts.find(question.id);
        if (found != m_prompts.end() && found->second->question() == question) {
            kept.emplace(question.id, found->second);
            m_prompts.erase(found);
        }
    }
    // A prompt may be going away from inside its own answer.
    for (const auto &[id, prompt] : m_prompts) {
        prompt->hide();
        prompt->deleteLater();
    }
    m_prompts = std::move(kept);
    while (m_list->count() > 0)
        delete m_list->takeAt(0);
    for (const auto &question : m_questions) {
        auto &prompt = m_prompts[question.id];
        if (!prompt)
            prompt = new ConversationQuestionPrompt(m_model, *m_lifecycle, question, m_content);
        m_list->addWidget(prompt);
    }
    refreshHeader();
}

void ConversationQuestionsBar::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_turning.stop();
    m_turning.setStartValue(m_chevron->turn());
    m_turning.setEndValue(open ? 90.0 : 0.0);
    m_turning.start();
    m_topLine->setVisible(open);
    m_scroll->setVisible(open);
    m_scroll->setFixedHeight(listHeight());
    refreshHeader();
    if (open)
        measureList();
}

int ConversationQuestionsBar::listHeight() const
{
    return std::clamp(m_measured, 1, maximumListHeight);
}

void ConversationQuestionsBar::refreshHeader()
{
    const int count = int(m_questions.size());
    const int now = needed();
    const ThemeColour colour = now >= 1 ? LifecycleStyle::amberLine : LifecycleStyle::blue;
    setAccent(colour);
    m_bubble->setColour(colour);
    m_count->setText(QString::number(count) + QStringLiteral(" pending question") +
                     (count == 1 ? QString() : QStringLiteral("s")));
    m_neededNow->setText(QStringLiteral("· ") + QString::number(now) + QStringLiteral(" needed now"));
    m_neededNow->setVisible(now >= 1);
    m_header->setChecked(m_open);
    m_header->setToolTip(m_open ? QStringLiteral("Hide the questions")
                                : QStringLiteral("Show the questions to answer them"));
    setAssistiveName(*m_header, QString::number(count) + QStringLiteral(" pending questions"));
    update();
}

void ConversationQuestionsBar::measureList()
{
    if (!m_open)
        return;
    const int width = m_scroll->viewport()->width();
    const int measured = m_content->hasHeightForWidth() && width > 0 ? m_content->heightForWidth(width)
                                                                     : m_content->sizeHint().height();
    if (measured == m_measured)
        return;
    m_measured = measured;
    m_scroll->setFixedHeight(listHeight());
}

bool ConversationQuestionsBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        measureList();
    return PromptBand::eventFilter(watched, event);
}

void ConversationQuestionsBar::resizeEvent(QResizeEvent *event)
{
    PromptBand::resizeEvent(event);
    measureList();
}

void ConversationQuestionsBar::paintEvent(QPaintEvent *event)
{
    PromptBand::paintEvent(event);
    if (!m_topLine->isVisible())
        return;
    QPainter painter(this);
    painter.fillRect(m_topLine->geometry(), faded(accent().in(palette()), 0.30));
}

} // namespace quorl
