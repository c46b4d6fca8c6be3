#include "lifecycle/views/proposal/proposal_sign_bar.h"

#include "app/detached_task.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/proposal/proposal_document.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorl {

namespace {

constexpr int signBarSpacing = 10;
constexpr double signBarFontSize = 15.6;
constexpr int editorMostLines = 4;

std::string sentenceOfFailure(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const QuorlError *>(&error))
        return own->message();
    return error.what();
}

QString trimmedNote(const std::string &note)
{
    return QString::fromStdString(note).trimmed();
}

QPushButton *signBarButton(const QString &title, const char *name, VerdictButtonStyle::Style style, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(QuorlTheme::font(signBarFontSize));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

QWidget *signBarLabel(const QString &symbol, const QString &text, ThemeColour colour, QFont::Weight weight,
                      QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(symbol, signBarFontSize, colour, line), 0, Qt::AlignVCenter);
    auto *label = new QLabel(text, line);
    label->setObjectName(QStringLiteral("signBarTitle"));
    label->setFont(QuorlTheme::font(signBarFontSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.in(line->palette()));
    label->setPalette(palette);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return line;
}

} // namespace

ProposalSignBar::ProposalSignBar(LifecycleActionSource &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(19, 14, 19, 14);
    m_row->setSpacing(signBarSpacing);
    rebuild();
}

void ProposalSignBar::setDocument(const ProposalDocument &document)
{
    m_epicID = document.epicID;
    m_signedOff = document.signedOff;
    m_replan = document.replan;
    rebuild();
}

void ProposalSignBar::openEditor()
{
    m_writing = true;
    m_note.clear();
    rebuild();
}

void ProposalSignBar::closeEditor()
{
    m_writing = false;
    m_note.clear();
    rebuild();
}

void ProposalSignBar::setNote(std::string note)
{
    m_note = std::move(note);
    if (m_editor && m_editor->toPlainText().toStdString() != m_note)
        m_editor->setPlainText(QString::fromStdString(m_note));
    refreshEnabled();
}

void ProposalSignBar::send(Verdict verdict)
{
    if (m_sending)
        return;
    const std::string note = trimmedNote(m_note).toStdString();
    m_sending = true;
    refreshEnabled();
    startDetached(verdictTask(QPointer<ProposalSignBar>(this), verdict, m_epicID, note));
}

void ProposalSignBar::cancelGate(GateKind kind, QUuid subject)
{
    startDetached(cancelTask(QPointer<ProposalSignBar>(this), kind, subject));
}

QCoro::Task<void> ProposalSignBar::verdictTask(QPointer<ProposalSignBar> bar, Verdict verdict, QUuid epicID,
                                               std::string note)
{
    std::optional<std::string> failure;
    try {
        const std::shared_ptr<LifecycleActing> actions = bar->m_model.actions();
        switch (verdict) {
        case Verdict::sendBack:
            co_await actions->sendBackPlan(epicID, note);
            break;
        case Verdict::signOff:
            co_await actions->signOffEpic(epicID);
            break;
        case Verdict::signOffAndStartBuild:
            co_await actions->signOffAndStartBuild(epicID);
            break;
        }
    } catch (const std::exception &error) {
        failure = sentenceOfFailure(error);
    }
    if (bar)
        bar->finishVerdict(std::move(failure));
}

QCoro::Task<void> ProposalSignBar::cancelTask(QPointer<ProposalSignBar> bar, GateKind kind, QUuid subject)
{
    std::optional<std::string> failure;
    try {
        const std::shared_ptr<LifecycleActing> actions = bar->m_model.actions();
        co_await actions->cancelGate(kind, subject);
    } catch (const std::exception &error) {
        failure = sentenceOfFailure(error);
    }
    // A success leaves an earlier sentence: only a verdict that goes through clears it.
    if (bar && failure) {
        bar->m_error = std::move(failure);
        bar->rebuild();
    }
}

void ProposalSignBar::finishVerdict(std::optional<std::string> failure)
{
    if (failure) {
        m_error = std::move(failure);
    } else {
        m_writing = false;
        m_note.clear();
        m_error.reset();
    }
    m_sending = false;
    rebuild();
}

void ProposalSignBar::rebuild()
{
    ProposalViewParts::emptyLater(*m_row);
    m_editor = nullptr;
    if (m_signedOff) {
        m_row->addWidget(signBarLabel(QStringLiteral("checkmark.circle"), QStringLiteral("Signed off"),
                                      LifecycleStyle::mutedForeground, QFont::Normal, this));
        m_row->addStretch(1);
    } else if (m_writing) {
        m_editor = new QPlainTextEdit(this);
        m_editor->setObjectName(QStringLiteral("note"));
        m_editor->setPlaceholderText(QStringLiteral("What should the planner change?"));
        setAssistiveName(*m_editor, QStringLiteral("Note"));
        m_editor->setFont(QuorlTheme::font(signBarFontSize));
        m_editor->setTabChangesFocus(true);
        m_editor->setPlainText(QString::fromStdString(m_note));
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const auto fitEditor = [editor = m_editor] {
            const int written = static_cast<int>(editor->document()->size().height());
            const int lines = std::clamp(written, 1, editorMostLines);
            const int margins =
                static_cast<int>(editor->document()->documentMargin() * 2) + editor->frameWidth() * 2 + 2;
            editor->setFixedHeight(editor->fontMetrics().lineSpacing() * lines + margins);
            // Past four lines the note scrolls inside the field.
            editor->setVerticalScrollBarPolicy(written > editorMostLines ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        };
        fitEditor();
        connect(m_editor, &QPlainTextEdit::textChanged, this, [this, fitEditor] {
            m_note = m_editor->toPlainText().toStdString();
            fitEditor();
            refreshEnabled();
        });
        m_row->addWidget(m_editor, 1, Qt::AlignVCenter);
        auto *sendBack =
            signBarButton(QStringLiteral("Send back"), "sendBack", VerdictButtonStyle::Style::good, this);
        connect(sendBack, &QPushButton::clicked, this, [this] { send(Verdict::sendBack); });
        m_row->addWidget(sendBack, 0, Qt::AlignVCenter);
        auto *cancel = signBarButton(QStringLiteral("Cancel"), "cancel", VerdictButtonStyle::Style::plain, this);
        connect(cancel, &QPushButton::clicked, this, [this] { closeEditor(); });
        m_row->addWidget(cancel, 0, Qt::AlignVCenter);
    } else {
        m_row->addWidget(signBarLabel(QStringLiteral("hand.raised"),
                                      m_replan ? QStringLiteral("The re-plan needs your sign-off")
                                               : QStringLiteral("The plan needs your sign-off"),
                                      LifecycleStyle::foreground, QFont::Medium, this));
        m_row->addStretch(1);
        auto *openEditorButton =
            signBarButton(QStringLiteral("Send back\u2026"), "openSendBack", VerdictButtonStyle::Style::plain, this);
        connect(openEditorButton, &QPushButton::clicked, this, [this] { openEditor(); });
        m_row->addWidget(openEditorButton, 0, Qt::AlignVCenter);
        auto *signOff = signBarButton(QStringLiteral("Sign off"), "signOff",
                                      m_replan ? VerdictButtonStyle::Style::good : VerdictButtonStyle::Style::plain,
                                      this);
        connect(signOff, &QPushButton::clicked, this, [this] { send(Verdict::signOff); });
        m_row->addWidget(signOff, 0, Qt::AlignVCenter);
        if (!m_replan) {
            auto *start = signBarButton(QStringLiteral("Sign off and start build"), "signOffAndStartBuild",
                                        VerdictButtonStyle::Style::good, this);
            connect(start, &QPushButton::clicked, this, [this] { send(Verdict::signOffAndStartBuild); });
            m_row->addWidget(start, 0, Qt::AlignVCenter);
        }
    }
    if (m_error) {
        auto *error = new QLabel(QString::fromStdString(*m_error), this);
        error->setObjectName(QStringLiteral("error"));
        error->setFont(QuorlTheme::font(11));
        error->setWordWrap(true);
        error->setMaximumHeight(error->fontMetrics().lineSpacing() * 2);
        error->setMaximumWidth(320);
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, LifecycleStyle::destructive.in(this->palette()));
        error->setPalette(palette);
        m_row->addWidget(error, 0, Qt::AlignVCenter);
    }
    refreshEnabled();
    update();
}

void ProposalSignBar::refreshEnabled()
{
    const bool blank = trimmedNote(m_note).isEmpty();
    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        const QString name = button->objectName();
        if (name == QStringLiteral("cancel"))
            continue;
        button->setEnabled(!m_sending && !(name == QStringLiteral("sendBack") && blank));
    }
}

void ProposalSignBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    if (!m_signedOff)
        painter.fillRect(rect(), faded(LifecycleStyle::amber.in(palette()), 0.1));
    const QColor rule =
        m_signedOff ? LifecycleStyle::border.in(palette()) : faded(LifecycleStyle::amberLine.in(palette()), 0.5);
    painter.fillRect(QRect(0, 0, width(), 1), rule);
}

} // namespace quorl
