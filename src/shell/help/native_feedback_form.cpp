#include "shell/help/native_feedback_form.h"

#include "app/app_log.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/workspace_section.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "registry/registry_account.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/first_field.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QString feedbackText(const std::string &text)
{
    return QString::fromStdString(text);
}

// The note editor's frame: the card colour in a rounded rectangle with a
// one-point border.
class FeedbackEditorFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, LifecycleStyle::card.in(palette()));
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.drawPath(shape);
    }
};

// One result line: a symbol and a sentence in one colour.
QWidget *feedbackResultLine(const QString &name, const QString &symbol, ThemeColour colour, QLabel *&text,
                            QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 14, colour, line), 0, Qt::AlignTop);
    auto *label = new ThemedLabel(QString(), colour, QuorlTheme::font(15.6), line);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    text = label;
    return line;
}

// The part of the Feedback frame that scrolls: as tall as the form, so the
// footer pinned under it follows the form in a tall window; shorter, and
// scrolling, where the window is too low for both.
class FeedbackScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        QSize wanted = QScrollArea::sizeHint();
        if (const QWidget *content = widget())
            wanted.setHeight(content->hasHeightForWidth() ? content->heightForWidth(viewport()->width())
                                                          : content->sizeHint().height());
        return wanted;
    }

    // Told the width the scroll bar takes beside the form, for what lines
    // up with the form under it.
    void onGutter(std::function<void(int)> told) { m_onGutter = std::move(told); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // A narrower view wraps the form's lines taller.
        updateGeometry();
        if (m_onGutter)
            m_onGutter(width() - viewport()->width());
    }

private:
    std::function<void(int)> m_onGutter;
};

} // namespace

NativeFeedbackForm::NativeFeedbackForm(AppModel &model, RegistryAccount *account, QWidget *parent)
    : QWidget(parent), m_model(&model), m_account(account), m_chooseFile(&NativeFeedbackForm::askForFile)
{
    setObjectName(QStringLiteral("feedbackForm"));
    setFont(QuorlTheme::font(15.6));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *title = new ThemedLabel(QStringLiteral("Send feedback"), LifecycleStyle::foreground,
                                  QuorlTheme::font(26.4, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("feedbackTitle"));
    column->addWidget(title);
    column->addWidget(new ThemedLabel(QStringLiteral("What happened, and what did you expect?"),
                                      LifecycleStyle::mutedForeground, QuorlTheme::font(15.6), this));

    PageBar::OptionChoice kinds;
    for (const Kind each : FeedbackSubmission::allKinds)
        kinds.labels << label(each);
    kinds.selected = [this](int index) { return FeedbackSubmission::allKinds[index] == m_kind; };
    kinds.choose = [this](int index) { setKind(FeedbackSubmission::allKinds[index]); };
    m_kindPicker = PageBar::segments(std::move(kinds), this);
    m_kindPicker->setObjectName(QStringLiteral("feedbackType"));
    setAssistiveName(*m_kindPicker, QStringLiteral("Feedback type"));
    column->addWidget(m_kindPicker);

    auto *frame = new FeedbackEditorFrame(this);
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(6, 6, 6, 6);
    m_editor = new QPlainTextEdit(frame);
    m_editor->setObjectName(QStringLiteral("feedbackNote"));
    setAssistiveName(*m_editor, QStringLiteral("Feedback"));
    m_editor->setFont(QuorlTheme::font(18));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Tab moves on to the log choice and Send: a note has no use for tabs.
    m_editor->setTabChangesFocus(true);
    inside->addWidget(m_editor);
    frame->setMinimumHeight(200);
    column->addWidget(frame);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &NativeFeedbackForm::redraw);

    m_logToggle = new QCheckBox(QStringLiteral("Include the last %1 lines of the app log").arg(logLines), this);
    m_logToggle->setObjectName(QStringLiteral("includeLog"));
    connect(m_logToggle, &QCheckBox::toggled, this, [this](bool on) { m_includeLog = on; });
    m_delivery = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this);
    m_delivery->setObjectName(QStringLiteral("deliveryLine"));
    m_delivery->setWordWrap(true);

    m_sentLine = feedbackResultLine(QStringLiteral("sentLine"), QStringLiteral("checkmark.circle"),
                                    LifecycleStyle::successText, m_sentText, this);
    m_failureLine = feedbackResultLine(QStringLiteral("failureLine"), QStringLiteral("exclamationmark.circle"),
                                       LifecycleStyle::redText, m_failureText, this);
    m_failureText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_savedLine = feedbackResultLine(QStringLiteral("savedLine"), QStringLiteral("doc"),
                                     LifecycleStyle::mutedForeground, m_savedText, this);
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("feedbackFooter"));
    // Its own, kept where a frame takes it.
    m_footer->setFont(font());
    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(14);
    // Everything below the note goes with it, as what it takes along, how
    // it travels and what became of it: a line a save leaves grows this
    // part, never pushing the log's choice out of sight.
    for (QWidget *line : {static_cast<QWidget *>(m_logToggle), static_cast<QWidget *>(m_delivery), m_sentLine,
                          m_failureLine, m_savedLine}) {
        line->setParent(m_footer);
        footer->addWidget(line);
    }

    m_buttonRow = new QWidget(m_footer);
    m_buttonRow->setObjectName(QStringLiteral("feedbackButtons"));
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_saveButton = verdictButton(QStringLiteral("Save as file…"), VerdictButtonStyle::Style::plain, this);
    m_saveButton->setObjectName(QStringLiteral("saveFeedback"));
    connect(m_saveButton, &QPushButton::clicked, this, &NativeFeedbackForm::save);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sendingProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 8);
    buttons->addWidget(m_progress);
    m_sendButton = verdictButton(QStringLiteral("Send"), VerdictButtonStyle::Style::primary, this);
    m_sendButton->setObjectName(QStringLiteral("sendFeedback"));
    connect(m_sendButton, &QPushButton::clicked, this, &NativeFeedbackForm::send);
    buttons->addWidget(m_sendButton);
    footer->addWidget(m_buttonRow);
    column->addWidget(m_footer);

    if (account)
        connect(account, &RegistryAccount::changed, this, &NativeFeedbackForm::redraw);
    redraw();
}

NativeFeedbackForm::~NativeFeedbackForm() = default;

QString NativeFeedbackForm::label(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("Bug");
    case Kind::feature:
        return QStringLiteral("Feature request");
    case Kind::other:
        break;
    }
    return QStringLiteral("Other");
}

std::string NativeFeedbackForm::deliveryLine(const RegistryAccount *account)
{
    if (!account || !account->configuration())
        return "This build has no registry configuration; save the note as a file instead.";
    const std::optional<RegistryUser> &user = account->user();
    if (!user)
        return "Sent without a Quorl sign-in. Sign in under Settings \u203a Accounts to attach your account.";
    return "Sent as " + user->email.value_or(user->name.value_or("you")) + ".";
}

std::string NativeFeedbackForm::fileText(Kind kind, const std::string &note, const std::optional<std::string> &log)
{
    std::string text = "Type: " + label(kind).toStdString() + "\n\n" + note;
    if (log)
        text += "\n\n--- app log ---\n" + *log;
    return text;
}

std::optional<fs::path> NativeFeedbackForm::askForFile(QWidget *parent)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, QString(), QStringLiteral("Quorl feedback.txt"));
    if (chosen.isEmpty())
        return std::nullopt;
    return fs::path(chosen.toStdString());
}

void NativeFeedbackForm::setKind(Kind kind)
{
    m_kind = kind;
    m_kindPicker->update();
}

std::string NativeFeedbackForm::note() const
{
    return m_editor->toPlainText().toStdString();
}

std::string NativeFeedbackForm::trimmedNote() const
{
    return m_editor->toPlainText().trimmed().toStdString();
}

bool NativeFeedbackForm::canSend() const
{
    return !trimmedNote().empty() && !m_sending && m_account && m_account->configuration();
}

std::string NativeFeedbackForm::logTail() const
{
    return m_model ? m_model->log().tail(logLines) : std::string();
}

FeedbackSubmission NativeFeedbackForm::submission() const
{
    FeedbackSubmission made;
    made.type = m_kind;
    made.comment = trimmedNote();
    if (m_includeLog) {
        std::string log = logTail();
        if (!log.empty())
            made.extras = std::move(log);
    }
    // The page the person is on as the note leaves, not as the form opened.
    std::optional<std::string> view;
    if (m_place)
        view = std::string(rawValue(m_place()));
    else if (m_model)
        view = std::string(rawValue(m_model->section()));
    made.client = FeedbackSubmission::runningClient(std::move(view));
    return made;
}

void NativeFeedbackForm::send()
{
    if (!m_account || !m_account->configuration() || m_sending)
        return;
    m_sending = true;
    m_sent.reset();
    m_failure.reset();
    m_saved.reset();
    redraw();
    // The note travels on after the window closes; only its answer is lost.
    startDetached(sending(QPointer<NativeFeedbackForm>(this), m_account, *m_account->configuration()));
}

QCoro::Task<void> NativeFeedbackForm::sending(QPointer<NativeFeedbackForm> self, QPointer<RegistryAccount> account,
                                              RegistryConfiguration configuration)
{
    std::optional<std::string> token;
    try {
        if (account) {
            auto asking = account->token(false);
            token = co_await std::move(asking);
        }
    } catch (...) {
        // A sign-in that cannot be used sends the note without it.
        token.reset();
    }
    if (!self || !account)
        co_return;
    std::optional<FeedbackReceipt> receipt;
    std::optional<std::string> failure;
    try {
        const FeedbackClient client{std::move(configuration), account->http()};
        const FeedbackRequest request = client.request(self->submission(), token);
        auto answering = client.http.send(request.request, request.method, request.body);
        const JSONValue answer = co_await std::move(answering);
        receipt = FeedbackReceipt::decode(answer);
    } catch (...) {
        failure = "Not sent: " + errorDescription(std::current_exception()) + " Your note is still here.";
    }
    if (!self)
        co_return;
    self->m_sending = false;
    if (receipt) {
        self->m_sent = std::move(receipt);
        self->m_editor->clear();
    } else {
        self->m_failure = std::move(failure);
    }
    self->redraw();
    Q_EMIT self->settled();
}

void NativeFeedbackForm::save()
{
    if (trimmedNote().empty())
        return;
    const std::optional<fs::path> file = m_chooseFile ? m_chooseFile(this) : std::nullopt;
    if (!file)
        return;
    const std::optional<std::string> log = m_includeLog ? std::optional(logTail()) : std::nullopt;
    startDetached(saving(QPointer<NativeFeedbackForm>(this), *file, fileText(m_kind, trimmedNote(), log)));
}

QCoro::Task<void> NativeFeedbackForm::saving(QPointer<NativeFeedbackForm> self, fs::path file, std::string text)
{
    auto failure = std::make_shared<std::optional<std::string>>();
    auto writing = runInBackground([file, text, failure] {
        try {
            writeFileAtomically(file, text);
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(writing);
    if (!self)
        co_return;
    if (*failure) {
        self->m_failure = *failure;
    } else {
        self->m_saved = file.string();
        self->m_failure.reset();
    }
    self->redraw();
    Q_EMIT self->settled();
}

void NativeFeedbackForm::redraw()
{
    const bool hasNote = !trimmedNote().empty();
    m_delivery->setText(feedbackText(deliveryLine(m_account)));
    m_sentLine->setVisible(m_sent.has_value());
    if (m_sent)
        m_sentText->setText(QStringLiteral("Sent. Reference %1.").arg(feedbackText(m_sent->id)));
    m_failureLine->setVisible(m_failure.has_value());
    if (m_failure)
        m_failureText->setText(feedbackText(*m_failure));
    m_savedLine->setVisible(m_saved.has_value());
    if (m_saved)
        m_savedText->setText(QStringLiteral("Saved to ") + feedbackText(*m_saved));
    m_saveButton->setEnabled(hasNote);
    m_progress->setVisible(m_sending);
    m_sendButton->setEnabled(canSend());
}

NativeFeedbackView::NativeFeedbackView(AppModel &model, RegistryAccount *account, QWidget *parent)
    : QWidget(parent), m_form(new NativeFeedbackForm(model, account))
{
    setObjectName(QStringLiteral("nativeFeedbackView"));
    setMinimumSize(minimumViewSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(framed(m_form, this));
}

void NativeFeedbackView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_shown, true))
        focusFirstField(*this);
}

QWidget *NativeFeedbackView::framed(NativeFeedbackForm *form, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    // One ground under the part that scrolls and the footer, the window's,
    // as the scroll view has it, over whatever page holds the frame.
    frame->setBackgroundRole(QPalette::Window);
    frame->setAutoFillBackground(true);
    auto *stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *scroll = new FeedbackScroll(frame);
    passTabThrough(*scroll, QStringLiteral("Send feedback"));
    scroll->setObjectName(QStringLiteral("feedbackScroll"));
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 0);
    auto *line = new QHBoxLayout;
    form->setParent(holder);
    form->setMaximumWidth(formWidth);
    // As wide as the window allows up to its limit, then the rest is left.
    line->addWidget(form, 1);
    line->addStretch(0);
    column->addLayout(line);
    scroll->setWidget(holder);
    stack->addWidget(scroll);
    // The log's choice, the delivery line, the lines a send or a save
    // leaves and the buttons stay under the part that scrolls, in line with
    // the form above, so neither they nor the heading leave the window.
    QWidget *footer = form->footer();
    footer->setMaximumWidth(formWidth);
    auto *pinned = new QHBoxLayout;
    pinned->setContentsMargins(24, 14, 24, 24);
    scroll->onGutter([pinned](int gutter) { pinned->setContentsMargins(24, 14, 24 + gutter, 24); });
    pinned->addWidget(footer, 1);
    pinned->addStretch(0);
    stack->addLayout(pinned);
    stack->addStretch(1);
    return frame;
}

void declareFeedbackScene(SceneRegistry &scenes, AppModel &root, RegistryAccount *account,
                          std::function<WorkspaceSection()> place)
{
    Scene scene;
    scene.id = QString::fromLatin1(NativeFeedbackView::sceneId);
    scene.title = QStringLiteral("Feedback");
    scene.kind = SceneKind::singleWindow;
    scene.minimumSize = NativeFeedbackView::minimumViewSize;
    scene.style = SceneStyle::standard;
    QPointer<AppModel> model(&root);
    QPointer<RegistryAccount> registryAccount(account);
    scene.content = [model, registryAccount, place](const std::optional<WindowValue> &) -> QWidget * {
        if (!model)
            return nullptr;
        auto *view = new NativeFeedbackView(*model, registryAccount);
        view->form().setPlace(place);
        return view;
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
