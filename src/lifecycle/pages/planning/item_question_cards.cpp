#include "lifecycle/pages/planning/item_question_cards.h"

#include "lifecycle/models/question_drafts.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/tests/growing_text_field.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

int questionCardsPoints(double length)
{
    return int(std::round(length));
}

// One of the planner's suggested answers: filled and outlined in blue
// while chosen.
class QuestionCardsOption final : public QAbstractButton {
public:
    QuestionCardsOption(const InputDetail::Choice &choice, QWidget *parent) : QAbstractButton(parent)
    {
        setText(QString::fromStdString(choice.title));
        setToolTip(QString::fromStdString(choice.detail.empty() ? choice.title : choice.detail));
        setFont(QuorlTheme::font(12, QFont::Medium));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()) + 20, 26}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        const double width = chosen ? 1.5 : 1;
        const QRectF shape = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QColor fill = chosen ? LifecycleStyle::blue.in(palette()) : LifecycleStyle::background.in(palette());
        if (chosen)
            fill.setAlphaF(0.08);
        painter.setBrush(fill);
        painter.setPen(QPen(chosen ? LifecycleStyle::blue.in(palette()) : LifecycleStyle::border.in(palette()), width));
        painter.drawRoundedRect(shape, 6, 6);
        painter.setPen(LifecycleStyle::foreground.in(palette()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The rounded card of one question, outlined in amber.
class QuestionCardsFrame final : public QWidget {
public:
    explicit QuestionCardsFrame(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = LifecycleStyle::amberLine.in(palette());
        line.setAlphaF(0.45);
        painter.setBrush(LifecycleStyle::card.in(palette()));
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

ThemedLabel *questionCardsText(const QString &text, double size, QFont::Weight weight, ThemeColour colour)
{
    auto *label = new ThemedLabel(text, colour, QuorlTheme::font(size, weight));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QCoro::Task<void> questionCardsSend(LifecycleActionSource *model, QPointer<QuestionDrafts> drafts,
                                    std::vector<QuestionAnswer> answers)
{
    const std::shared_ptr<LifecycleActing> actions = model->actions();
    auto sending = actions->answer(answers);
    co_await std::move(sending);
    for (const QuestionAnswer &answer : answers)
        if (drafts)
            drafts->remove(answer.input);
}

QCoro::Task<void> questionCardsKeep(LifecycleActionSource *model, QPointer<QuestionDrafts> drafts, QUuid question,
                                    QUuid key)
{
    const std::shared_ptr<LifecycleActing> actions = model->actions();
    auto keeping = actions->keepAnswer(question);
    co_await std::move(keeping);
    if (drafts)
        drafts->remove(key);
}

} // namespace

ItemQuestionCards::ItemQuestionCards(LifecycleActionSource &model, QuestionDrafts &drafts, Act act, QWidget *parent)
    : QWidget(parent), m_model(model), m_drafts(&drafts), m_act(std::move(act))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(questionCardsPoints(9.6));
    m_cards = new QVBoxLayout;
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(questionCardsPoints(9.6));
    column->addLayout(m_cards);

    m_footer = new QWidget(this);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(questionCardsPoints(9.6));
    m_send = new QPushButton(QStringLiteral("Send answers"), m_footer);
    m_send->setObjectName(QStringLiteral("sendAnswers"));
    m_send->setIcon(GitViewParts::symbolIcon(QStringLiteral("paperplane"), 14, *m_send, LifecycleStyle::success));
    m_send->setToolTip(QStringLiteral("Sends every answer to the planner together"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { send(ready()); });
    m_count = questionCardsText({}, 11, QFont::Normal, LifecycleStyle::mutedForeground);
    m_count->setObjectName(QStringLiteral("answeredCount"));
    m_count->setWordWrap(false);
    footer->addWidget(m_send);
    footer->addWidget(m_count);
    footer->addStretch(1);
    column->addWidget(m_footer);

    connect(&drafts, &QuestionDrafts::draftsChanged, this, &ItemQuestionCards::follow);
    setVisible(false);
    follow();
}

QUuid ItemQuestionCards::draftKey(const ItemDetail::Asked &question)
{
    return question.input.value_or(question.id);
}

std::vector<QuestionAnswer> ItemQuestionCards::ready(const std::vector<ItemDetail::Asked> &open,
                                                     const QuestionDrafts &drafts)
{
    std::vector<QuestionAnswer> answers;
    for (const ItemDetail::Asked &question : open) {
        if (!question.input)
            continue;
        const std::optional<QuestionDrafts::Draft> draft = drafts.draft(*question.input);
        std::optional<std::string> words = QuestionDrafts::words(draft, question.options);
        if (words)
            answers.push_back({*question.input, std::move(*words), draft->option});
    }
    return answers;
}

std::vector<QuestionAnswer> ItemQuestionCards::ready() const
{
    return m_drafts ? ready(m_open, *m_drafts) : std::vector<QuestionAnswer>{};
}

void ItemQuestionCards::setDetail(const ItemDetail &detail)
{
    std::vector<ItemDetail::Asked> open = detail.openQuestions();
    // A reload that leaves the questions as they were keeps the cards, and
    // with them the field the person is typing in.
    if (open == m_open && !m_shown.empty())
        return;
    m_open = std::move(open);
    m_shown.clear();
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ItemDetail::Asked &question : m_open)
        m_cards->addWidget(card(question));
    setVisible(!m_open.empty());
    follow();
}

QWidget *ItemQuestionCards::card(const ItemDetail::Asked &question)
{
    auto *frame = new QuestionCardsFrame;
    frame->setObjectName(question.id.toString(QUuid::WithoutBraces));
    auto *column = new QVBoxLayout(frame);
    const int inner = questionCardsPoints(12);
    column->setContentsMargins(inner, inner, inner, inner);
    column->setSpacing(questionCardsPoints(7.68));

    auto *header = new QHBoxLayout;
    header->setSpacing(questionCardsPoints(7.2));
    header->addWidget(questionCardsText(QString::fromStdString(question.text), 15.6, QFont::DemiBold,
                                        LifecycleStyle::foreground),
                      1, Qt::AlignTop);
    if (question.holding) {
        auto *chip = new LifecycleParts::AttentionChip(QStringLiteral("Stopped for this"), QStringLiteral("hand.raised"));
        chip->setToolTip(QStringLiteral("The planner waits for this answer"));
        header->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    if (question.context)
        column->addWidget(questionCardsText(QString::fromStdString(*question.context), 14.4, QFont::Normal,
                                            LifecycleStyle::mutedForeground));
    if (question.previousAnswer) {
        auto *row = new QHBoxLayout;
        row->setSpacing(questionCardsPoints(7.2));
        row->addWidget(questionCardsText(QStringLiteral("Your answer was: ") + QString::fromStdString(*question.previousAnswer),
                                         14.4, QFont::Normal, LifecycleStyle::mutedForeground),
                       1);
        auto *keepIt = new NextStepLink(QStringLiteral("Keep it"));
        keepIt->setObjectName(QStringLiteral("keepAnswer"));
        connect(keepIt, &QAbstractButton::clicked, this, [this, question] { keep(question); });
        row->addWidget(keepIt);
        column->addLayout(row);
    } else if (question.stance) {
        column->addWidget(questionCardsText(QStringLiteral("Its lean: ") + QString::fromStdString(*question.stance), 14.4,
                                            QFont::Normal, LifecycleStyle::mutedForeground));
    }

    Card shown{question, {}, nullptr};
    if (!question.options.empty()) {
        auto *options = new QWidget;
        auto *flow = new WorkspaceFlowLayout(questionCardsPoints(6), options);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const InputDetail::Choice &choice : question.options) {
            auto *button = new QuestionCardsOption(choice, options);
            button->setObjectName(choice.id.toString(QUuid::WithoutBraces));
            connect(button, &QAbstractButton::clicked, this, [this, question, id = choice.id] { choose(question, id); });
            flow->addWidget(button);
            shown.options.emplace_back(choice.id, button);
        }
        column->addWidget(options);
    }

    shown.field = new GrowingTextField(question.options.empty() ? QStringLiteral("Your answer")
                                                                : QStringLiteral("Or in your words"),
                                       4);
    shown.field->setObjectName(QStringLiteral("answerField"));
    shown.field->setFont(QuorlTheme::font(12));
    connect(shown.field, &GrowingTextField::textChanged, this, [this, key = draftKey(question), field = shown.field] {
        const std::string text = field->toPlainText().toStdString();
        if (!m_drafts)
            return;
        const std::optional<QuestionDrafts::Draft> draft = m_drafts->draft(key);
        if (!draft ? !text.empty() : draft->text != text)
            m_drafts->setText(key, text);
    });
    column->addWidget(shown.field);
    m_shown.push_back(std::move(shown));
    return frame;
}

void ItemQuestionCards::choose(const ItemDetail::Asked &question, const QUuid &option)
{
    if (!m_drafts)
        return;
    const QUuid key = draftKey(question);
    const std::optional<QuestionDrafts::Draft> draft = m_drafts->draft(key);
    const bool unchoosing = draft && draft->option == option;
    m_drafts->setOption(key, unchoosing ? std::nullopt : std::optional<QUuid>(option));
}

void ItemQuestionCards::keep(const ItemDetail::Asked &question)
{
    m_act([model = &m_model, drafts = m_drafts, id = question.id, key = draftKey(question)] {
        return questionCardsKeep(model, drafts, id, key);
    });
}

void ItemQuestionCards::send(std::vector<QuestionAnswer> answers)
{
    m_act([model = &m_model, drafts = m_drafts, answers = std::move(answers)] {
        return questionCardsSend(model, drafts, answers);
    });
}

void ItemQuestionCards::follow()
{
    if (!m_drafts)
        return;
    for (Card &shown : m_shown) {
        const std::optional<QuestionDrafts::Draft> draft = m_drafts->draft(draftKey(shown.question));
        for (const auto &[id, button] : shown.options)
            button->setChecked(draft && draft->option == id);
        const QString text = draft ? QString::fromStdString(draft->text) : QString();
        if (shown.field->toPlainText() != text) {
            shown.field->setPlainText(text);
        }
    }
    const std::size_t answered = ready().size();
    m_send->setEnabled(answered >= m_open.size());
    m_count->setText(QString::number(answered) + QStringLiteral(" of ") + QString::number(m_open.size())
                     + QStringLiteral(" answered"));
}

} // namespace quorl
