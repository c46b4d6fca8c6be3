#include "conversations/views/prompts/question_prompt.h"

#include "conversations/views/prompts/question_option_row.h"
#include "conversations/views/transcript/responding_note.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_tint.h"
#include "widgets/cards/chip_view.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

QIcon tintedIcon(const QString &name, const QColor &tint, double ratio)
{
    QImage image = drawSymbol(name, 14, tint, ratio);
    return QIcon(QPixmap::fromImage(image));
}

QPushButton *button(const QString &title, const QString &name)
{
    auto *push = new QPushButton(title);
    push->setObjectName(name);
    // The card takes the keys itself; a focused button would keep the
    // arrows for moving the focus.
    push->setFocusPolicy(Qt::NoFocus);
    return push;
}

// One question's dot: filled when answered, ringed when on show.
class PageDot final : public QAbstractButton {
public:
    PageDot(bool answered, bool current) : m_answered(answered), m_current(current)
    {
        setFixedSize(12, 12);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = LifecycleStyle::muted.in(palette());
        if (m_answered)
            fill = LifecycleStyle::amberLine.in(palette());
        else if (m_current)
            fill = faded(LifecycleStyle::amber.in(palette()), 0.35);
        painter.setBrush(fill);
        painter.setPen(m_current ? QPen(LifecycleStyle::amberLine.in(palette()), 1.5) : QPen(Qt::NoPen));
        painter.drawEllipse(QRectF(2, 2, 8, 8));
    }

private:
    bool m_answered;
    bool m_current;
};

// The answer field of an ordinary question: two to six lines, growing with
// its text. Return is left to the card, which submits or moves on.
class AnswerEdit final : public QPlainTextEdit {
public:
    AnswerEdit()
    {
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !(event->modifiers() & Qt::ShiftModifier)) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, 2, 6);
        const int height = fontMetrics().lineSpacing() * lines + int(document()->documentMargin() * 2)
            + frameWidth() * 2;
        if (height != this->height())
            setFixedHeight(height);
    }
};

QWidget *row(QWidget *parent, int spacing, QHBoxLayout *&layout)
{
    auto *widget = new QWidget(parent);
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

QuestionPrompt::QuestionPrompt(std::vector<JSONValue> questions, DraftBinding draft, bool responding,
                               std::optional<CodexQuestions> codexQuestions, Respond respond, QWidget *parent)
    : QWidget(parent), m_questions(std::move(questions)), m_draft(std::move(draft)), m_responding(responding),
      m_codex(std::move(codexQuestions)), m_respond(std::move(respond))
{
    setObjectName(QStringLiteral("questionPrompt"));
    announceAsPane(*this, QStringLiteral("Questions"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 12, 24, 12);
    m_card = new QWidget;
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setFont(QuorlTheme::font(14));
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(18, 14, 18, 14);
    m_column->setSpacing(12);
    outer->addWidget(m_card);
    if (m_questions.empty()) {
        hide();
        return;
    }
    m_card->setEnabled(!m_responding);
    // A card built afresh leaves the focus where the person has it.
    rebuild(false);
}

QuestionPromptModel QuestionPrompt::model() const
{
    const QuestionDraft draft = m_draft.read();
    return QuestionPromptModel(m_questions, draft.answers, m_codex.has_value(), draft.current);
}

void QuestionPrompt::apply(const std::function<void(QuestionPromptModel &)> &change)
{
    QuestionPromptModel changed = model();
    change(changed);
    QuestionDraft draft = m_draft.read();
    draft.answers = changed.answers;
    m_draft.write(draft);
    draft = m_draft.read();
    draft.current = changed.current;
    m_draft.write(draft);
    m_typing = changed.showsOtherField(changed.current)
        && !changed.answers.answer(changed.current, changed.raw[std::size_t(changed.current)], changed.codex);
    rebuild(true);
}

bool QuestionPrompt::shortcutsActive(const QuestionPromptModel &model) const
{
    return model.current >= 0 && model.current < int(model.questions.size()) && !model.showsOtherField(model.current);
}

QString QuestionPrompt::hint(const QuestionPromptModel &model)
{
    QStringList parts;
    const bool inside = model.current >= 0 && model.current < int(model.questions.size());
    const bool field = inside && model.showsOtherField(model.current);
    const int count = int(model.questions.size());
    if (inside && !field && !model.questions[std::size_t(model.current)].freeform)
        parts << QStringLiteral("Number keys choose");
    if (inside && !field && count > 1)
        parts << QStringLiteral("← → move");
    const bool complete = model.answers.all(model.raw, model.codex).has_value();
    parts << (complete || count == 1 ? QStringLiteral("Enter submits") : QStringLiteral("Enter moves on"));
    if (count > 1)
        parts << QStringLiteral("%1 of %2 answered").arg(model.answered()).arg(count);
    return parts.join(QStringLiteral(" · "));
}

void QuestionPrompt::rebuild(bool takeFocus)
{
    const QuestionPromptModel shown = model();
    for (QWidget *old : {m_header, m_note, m_page, m_footer}) {
        if (!old)
            continue;
        // The old part may be going away from inside its own button's click.
        old->hide();
        old->deleteLater();
    }
    while (QLayoutItem *item = m_column->takeAt(0))
        delete item;
    m_field = nullptr;
    m_note = nullptr;
    m_header = header(shown);
    m_column->addWidget(m_header);
    if (m_codex) {
        auto *note = new ThemedLabel(m_codex->isBlocking
                                         ? QStringLiteral("Codex is waiting for your response.")
                                         : QStringLiteral("This question is optional. Answer it, or explicitly "
                                                          "continue without answers."),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(13));
        note->setObjectName(QStringLiteral("codexNote"));
        note->setWordWrap(true);
        m_column->addWidget(note);
        m_note = note;
    }
    m_page = page(shown);
    m_column->addWidget(m_page);
    m_footer = footer(shown);
    m_column->addWidget(m_footer);
    // Parts made while the card is on screen are shown at once, not on the
    // next turn of the event loop.
    for (QWidget *part : {m_header, m_note, m_page, m_footer})
        if (part)
            part->show();
    if (!takeFocus)
        return;
    if (m_typing && m_field)
        m_field->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void QuestionPrompt::refreshChrome()
{
    const QuestionPromptModel shown = model();
    QWidget *header = this->header(shown);
    QWidget *footer = this->footer(shown);
    delete m_column->replaceWidget(m_header, header);
    delete m_column->replaceWidget(m_footer, footer);
    for (QWidget *old : {m_header, m_footer}) {
        old->hide();
        old->deleteLater();
    }
    m_header = header;
    m_footer = footer;
    header->show();
    footer->show();
}

QWidget *QuestionPrompt::header(const QuestionPromptModel &model)
{
    QHBoxLayout *layout = nullptr;
    QWidget *header = row(m_card, 10, layout);
    header->setObjectName(QStringLiteral("header"));
    auto *symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("questionmark.bubble"), 16,
                                                    LifecycleStyle::amberText.in(palette()), devicePixelRatioF())));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    const int count = int(model.questions.size());
    const auto &current = model.questions[std::size_t(model.current)];
    const QString title = current.header ? QString::fromStdString(*current.header)
                                         : count == 1 ? QStringLiteral("Question") : QStringLiteral("Questions");
    QFont chipFont = QuorlTheme::font(11, QFont::DemiBold);
    chipFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    auto *chip = new ChipView(amberCapsuleLook(title.toUpper(), chipFont, 0.14, 8, 3));
    chip->setObjectName(QStringLiteral("chip"));
    layout->addWidget(chip, 0, Qt::AlignVCenter);

    if (count > 1) {
        auto *position = new ThemedLabel(QStringLiteral("%1 of %2").arg(model.current + 1).arg(count),
                                         LifecycleStyle::mutedForeground, QuorlTheme::font(12));
        position->setObjectName(QStringLiteral("position"));
        layout->addWidget(position, 0, Qt::AlignVCenter);
        auto *dots = new QHBoxLayout;
        dots->setSpacing(5);
        for (int index = 0; index < count; ++index) {
            const bool answered = model.answers.answer(index, model.raw[std::size_t(index)], model.codex).has_value();
            auto *dot = new PageDot(answered, index == model.current);
            dot->setObjectName(QStringLiteral("dot"));
            const QString name = QStringLiteral("Question %1").arg(index + 1);
            dot->setToolTip(answered ? name + QStringLiteral(" · answered") : name);
            setAssistiveName(*dot, answered ? name + QStringLiteral(", answered") : name);
            connect(dot, &QAbstractButton::clicked, this, [this, index] {
                apply([index](QuestionPromptModel &model) {
                    if (index >= 0 && index < int(model.questions.size()))
                        model.current = index;
                });
            });
            dots->addWidget(dot);
        }
        layout->addLayout(dots);
    }
    layout->addStretch(1);
    QPushButton *decline = button(m_codex ? QStringLiteral("Continue without answers") : QStringLiteral("Decline"),
                                  QStringLiteral("decline"));
    decline->setFlat(true);
    decline->setToolTip(m_codex ? QStringLiteral("Send no answers and let Codex continue")
                                : QStringLiteral("Decline this question request"));
    connect(decline, &QPushButton::clicked, this, [this] { m_respond(false, {}); });
    layout->addWidget(decline, 0, Qt::AlignVCenter);
    return header;
}

QWidget *QuestionPrompt::page(const QuestionPromptModel &model)
{
    auto *page = new QWidget(m_card);
    page->setObjectName(QStringLiteral("page"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const int index = model.current;
    const auto &question = model.questions[std::size_t(index)];

    auto *textRow = new QHBoxLayout;
    textRow->setSpacing(8);
    auto *text = new QLabel(QString::fromStdString(question.text));
    text->setObjectName(QStringLiteral("questionText"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(QuorlTheme::font(15, QFont::DemiBold));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textRow->addWidget(text, 1, Qt::AlignBaseline);
    if (question.multi) {
        auto *any = new ThemedLabel(QStringLiteral("Choose any"), LifecycleStyle::mutedForeground,
                                    QuorlTheme::font(11));
        any->setObjectName(QStringLiteral("chooseAny"));
        textRow->addWidget(any, 0, Qt::AlignBaseline);
    }
    column->addLayout(textRow);

    const bool field = model.showsOtherField(index);
    if (!question.freeform) {
        auto *options = new QVBoxLayout;
        options->setSpacing(4);
        const auto selections = model.answers.selections.find(index);
        for (std::size_t position = 0; position < question.options.size(); ++position) {
            const QuestionPromptModel::Option &option = question.options[position];
            const bool selected = selections != model.answers.selections.end()
                && selections->second.count(option.key) > 0;
            auto *optionRow = new QuestionOptionRow(option, field ? std::nullopt : std::optional<int>(int(position) + 1),
                                                    question.multi, selected);
            connect(optionRow, &QAbstractButton::clicked, this, [this, index, option] {
                apply([index, option](QuestionPromptModel &model) { model.select(index, option); });
            });
            options->addWidget(optionRow);
        }
        column->addLayout(options);
    }
    if (field)
        column->addWidget(answerField(question, index));
    return page;
}

QWidget *QuestionPrompt::answerField(const QuestionPromptModel::Question &question, int index)
{
    const auto typed = m_draft.read().answers.other;
    const auto found = typed.find(index);
    const QString text = found == typed.end() ? QString() : QString::fromStdString(found->second);
    if (!question.secret) {
        auto *edit = new AnswerEdit;
        edit->setObjectName(QStringLiteral("answer"));
        edit->setPlaceholderText(QStringLiteral("Your answer…"));
        setAssistiveName(*edit, QStringLiteral("Your answer"));
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, index] { setOther(index, edit->toPlainText()); });
        m_field = edit;
        return edit;
    }
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QStringLiteral("privateAnswer"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(QStringLiteral("Your answer…"));
    setAssistiveName(*edit, QStringLiteral("Private answer"));
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString &now) { setOther(index, now); });
    column->addWidget(edit);
    auto *note = new ThemedLabel(QStringLiteral("Sent only when you submit. Not copied into the local transcript."),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(12));
    note->setObjectName(QStringLiteral("privateNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    m_field = edit;
    return box;
}

void QuestionPrompt::setOther(int index, const QString &text)
{
    QuestionDraft draft = m_draft.read();
    draft.answers.other[index] = text.toStdString();
    m_draft.write(draft);
    refreshChrome();
}

QWidget *QuestionPrompt::footer(const QuestionPromptModel &model)
{
    QHBoxLayout *layout = nullptr;
    QWidget *footer = row(m_card, 10, layout);
    footer->setObjectName(QStringLiteral("footer"));
    auto *hint = new ThemedLabel(QuestionPrompt::hint(model), LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(hint, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (m_responding)
        layout->addWidget(respondingNote(), 0, Qt::AlignVCenter);

    const int count = int(model.questions.size());
    const bool complete = model.answers.all(model.raw, model.codex).has_value();
    const QColor ink = palette().color(QPalette::ButtonText);
    m_default = nullptr;
    if (count > 1) {
        QPushButton *back = button(QStringLiteral("Back"), QStringLiteral("back"));
        back->setIcon(tintedIcon(QStringLiteral("chevron.left"), ink, devicePixelRatioF()));
        back->setEnabled(model.current > 0);
        connect(back, &QPushButton::clicked, this, [this] { move(-1); });
        layout->addWidget(back, 0, Qt::AlignVCenter);
        if (!complete) {
            QPushButton *next = button(QStringLiteral("Next"), QStringLiteral("next"));
            next->setIcon(tintedIcon(QStringLiteral("chevron.right"), ink, devicePixelRatioF()));
            // The icon after the title.
            next->setLayoutDirection(Qt::RightToLeft);
            next->setEnabled(model.current < count - 1);
            connect(next, &QPushButton::clicked, this, [this] { move(1); });
            layout->addWidget(next, 0, Qt::AlignVCenter);
            m_default = next;
        }
    }
    if (count == 1 || complete) {
        QPushButton *submitButton = button(count > 1 ? QStringLiteral("Submit all") : QStringLiteral("Submit"),
                                     QStringLiteral("submit"));
        tintButton(*submitButton, QuorlTheme::user.in(palette()), QuorlTheme::onUser.in(palette()));
        submitButton->setEnabled(complete);
        connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
        layout->addWidget(submitButton, 0, Qt::AlignVCenter);
        m_default = submitButton;
    }
    if (m_default)
        m_default->setProperty("default", true);
    return footer;
}

void QuestionPrompt::move(int by)
{
    apply([by](QuestionPromptModel &model) {
        model.current = std::clamp(model.current + by, 0, std::max(0, int(model.questions.size()) - 1));
    });
}

void QuestionPrompt::submit()
{
    const QuestionPromptModel now = model();
    if (const auto answers = now.answers.all(now.raw, now.codex))
        m_respond(true, *answers);
}

void QuestionPrompt::keyPressEvent(QKeyEvent *event)
{
    if (m_questions.empty() || m_responding || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_default && m_default->isEnabled())
            m_default->click();
        return;
    }
    if (!shortcutsActive(model())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        apply([digit = key - Qt::Key_0](QuestionPromptModel &model) { model.press(digit); });
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        move(key == Qt::Key_Left ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuestionPrompt::paintEvent(QPaintEvent *)
{
    if (m_questions.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.setPen(QPen(faded(LifecycleStyle::amber.in(palette()), 0.45), 1));
    painter.drawRoundedRect(card, 12, 12);
}

} // namespace quorl
