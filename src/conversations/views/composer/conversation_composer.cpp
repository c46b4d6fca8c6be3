#include "conversations/views/composer/conversation_composer.h"

#include "app/conversations/conversation_commands.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_view_rules.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/composer/attachment_chooser.h"
#include "conversations/views/composer/composer_controls_layout.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer_footer.h"
#include "conversations/views/composer/conversation_model_settings.h"
#include "conversations/views/composer/conversation_schedule.h"
#include "conversations/views/composer/conversation_setting_pill.h"
#include "conversations/views/composer/staged_attachment_strip.h"
#include "conversations/views/conversation_view_parts.h"
#include "conversations/views/prompts/conversation_delivery_recovery.h"
#include "conversations/views/prompts/conversation_draft_recovery.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/button_paint.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {

namespace {

namespace Rules = ConversationViewRules;
using ConversationViewParts::secondary;

using ConversationViewParts::qt;

QIcon composerIcon(const QString &name, double size)
{
    // The button tints the shape in its label colour.
    return QIcon(QPixmap::fromImage(drawSymbol(name, size, Qt::black, 2.0)));
}

// The capsule above the message box that the person drags to make the
// editor taller or shorter. The whole row takes the drag; a drag starts once
// the pointer has moved 10 points.
class ResizeHandle final : public QWidget {
public:
    static constexpr int minimumDistance = 10;

    ResizeHandle(std::function<void(double)> dragged, std::function<void()> ended, QWidget *parent)
        : QWidget(parent), m_dragged(std::move(dragged)), m_ended(std::move(ended))
    {
        setObjectName(QStringLiteral("resizeHandle"));
        setToolTip(QStringLiteral("Drag to resize the message box"));
        setFixedHeight(3 + 3 + 3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = QuorlTheme::muted.in(palette());
        fill.setAlphaF(fill.alphaF() * 0.4);
        painter.setBrush(fill);
        const QRectF capsule(width() / 2.0 - 16, 3, 32, 3);
        painter.drawRoundedRect(capsule, 1.5, 1.5);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressed = event->globalPosition();
        m_dragging = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed)
            return;
        const QPointF moved = event->globalPosition() - *m_pressed;
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < minimumDistance)
            return;
        m_dragging = true;
        m_dragged(moved.y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed.reset();
        if (std::exchange(m_dragging, false))
            m_ended();
    }

private:
    std::function<void(double)> m_dragged;
    std::function<void()> m_ended;
    std::optional<QPointF> m_pressed;
    bool m_dragging = false;
};

// The rounded card the editor and its controls lie on; its outline
// darkens while the person writes.
class MessageBox final : public QWidget {
public:
    explicit MessageBox(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("messageBox")); }

    void setComposing(bool composing)
    {
        if (std::exchange(m_composing, composing) != composing)
            update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor outline = m_composing ? QuorlTheme::muted.in(palette()) : QuorlTheme::border.in(palette());
        if (m_composing)
            outline.setAlphaF(outline.alphaF() * 0.6);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(QuorlTheme::card.in(palette()));
        painter.drawRoundedRect(bounds, 12, 12);
    }

private:
    bool m_composing = false;
};

// The prominent send button in the person's own colour.
class SendButtonStyle final : public ButtonPaintStyle {
public:
    SendButtonStyle() : ButtonPaintStyle(true) {}

    ButtonPaint paint(const QPalette &palette, State state) const override
    {
        ButtonPaint look;
        look.font = QuorlTheme::font(14, QFont::DemiBold);
        look.label = QuorlTheme::onUser.in(palette);
        look.fill = QuorlTheme::user.in(palette);
        if (state.pressed)
            look.fill = look.fill.lighter(130);
        look.outline = look.fill;
        look.radius = 7;
        look.paddingX = 4 + 8;
        look.height = 28;
        return look;
    }
};

// The draft retry the recovery view asks of the application model.
class ModelRetry final : public QObject, public LocalStateRetrying {
public:
    ModelRetry(AppModel &model, QObject *parent) : QObject(parent), m_model(&model) {}
    void retryLocalState(ConversationRuntime &runtime) override
    {
        if (m_model)
            m_model->retryLocalState(runtime);
    }

private:
    QPointer<AppModel> m_model;
};

// The composer as the words of a verdict: the conversation's own draft.
class RuntimeNotes final : public NoteComposer {
public:
    explicit RuntimeNotes(std::weak_ptr<ConversationRuntime> runtime) : m_runtime(std::move(runtime)) {}

    const std::string &draft() const override
    {
        static const std::string none;
        const auto runtime = m_runtime.lock();
        return runtime ? runtime->draft() : none;
    }
    bool hasStagedAttachments() const override
    {
        const auto runtime = m_runtime.lock();
        return runtime && !runtime->stagedAttachments().empty();
    }
    int stagingAttachments() const override
    {
        const auto runtime = m_runtime.lock();
        return runtime ? runtime->stagingAttachments() : 0;
    }
    void setDraft(std::string draft) override
    {
        if (const auto runtime = m_runtime.lock())
            runtime->setDraft(std::move(draft));
    }

private:
    std::weak_ptr<ConversationRuntime> m_runtime;
};

} // namespace

ConversationComposer::ConversationComposer(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                           ConversationLifecycleModel &lifecycle, ComposerEditorHandle &handle,
                                           bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_lifecycle(&lifecycle),
      m_notes(std::make_shared<RuntimeNotes>(m_runtime)), m_preview(preview),
      m_editorHeight(Rules::initialEditorHeight)
{
    setObjectName(QStringLiteral("composer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 12);
    column->setSpacing(8);

    column->addWidget(new ResizeHandle([this](double moved) { resizeDragged(moved); },
                                       [this] { resizeEnded(); }, this));

    m_busyHint = ConversationViewParts::symbolLine(
        QStringLiteral("arrow.turn.down.right"), 13, secondary,
        ConversationViewParts::text(
            QStringLiteral("Follow-ups are picked up at the next natural boundary. Current work continues."),
            QuorlTheme::font(13), secondary, false),
        6, this);
    m_busyHint->setObjectName(QStringLiteral("busyHint"));
    column->addWidget(m_busyHint);

    column->addWidget(new ConversationDraftRecovery(*m_runtime, *new ModelRetry(model, this), this));
    auto *recoveries = new QWidget(this);
    m_recoveries = new QVBoxLayout(recoveries);
    m_recoveries->setContentsMargins(0, 0, 0, 0);
    m_recoveries->setSpacing(8);
    column->addWidget(recoveries);
    column->addWidget(new ConversationScheduledMessages(model, m_runtime, this));
    column->addWidget(new StagedAttachmentStrip(*m_runtime, this));

    m_preparing = new QWidget(this);
    m_preparing->setObjectName(QStringLiteral("preparingAttachments"));
    auto *preparing = new QHBoxLayout(m_preparing);
    preparing->setContentsMargins(0, 0, 0, 0);
    preparing->setSpacing(6);
    QWidget *reading = PromptParts::spinner();
    preparing->addWidget(reading, 0, Qt::AlignVCenter);
    reading->show();
    preparing->addWidget(
        ConversationViewParts::text(QStringLiteral("Preparing attachments…"), QuorlTheme::font(12), secondary, false),
        1);
    column->addWidget(m_preparing);

    m_box = new MessageBox(this);
    auto *box = new QVBoxLayout(m_box);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(makeEditorBox(handle));
    box->addWidget(makeControls());
    column->addWidget(m_box);
    column->addWidget(new ConversationComposerFooter(model, m_runtime, handle, preview, this));

    m_editor->textView()->installEventFilter(this);
    m_editor->setOnFocus([this] { setComposing(true); });

    refreshAfterChanges(*m_runtime, *this, [this] { refresh(); });
    connect(&lifecycle, &ConversationLifecycleModel::changed, this, [this] { refresh(); });
    refreshAfterChanges(model.shared(), *this, [this] { refreshRecoveries(); });
    refresh();
}

ConversationComposer::~ConversationComposer() = default;

QWidget *ConversationComposer::makeEditorBox(ComposerEditorHandle &handle)
{
    m_editorArea = new QWidget(m_box);
    auto *padding = new QVBoxLayout(m_editorArea);
    padding->setContentsMargins(12, 12, 12, 0);
    m_editor = new ComposerEditor(*m_model, *m_runtime, handle, m_preview, m_editorArea);
    m_editor->setFixedHeight(int(std::lround(m_editorHeight)));
    setAssistiveName(*m_editor, QStringLiteral("Message"));
    padding->addWidget(m_editor);
    // Over the editor and under no click: a click on it lands in the text.
    m_placeholder = new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(14), m_editorArea);
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(12 + 5, 12 + 1);
    return m_editorArea;
}

QWidget *ConversationComposer::makeControls()
{
    auto *padded = new QWidget(m_box);
    auto *padding = new QVBoxLayout(padded);
    padding->setContentsMargins(12, 0, 12, 10);
    auto *controls = new QWidget(padded);
    controls->setObjectName(QStringLiteral("controls"));
    padding->addWidget(controls);
    auto *layout = new ComposerControlsLayout(8, controls);

    m_attach = new QPushButton(controls);
    m_attach->setObjectName(QStringLiteral("attach"));
    m_attach->setFlat(true);
    QColor faded = QuorlTheme::muted.in(palette());
    QIcon paperclip(QPixmap::fromImage(drawSymbol(QStringLiteral("paperclip"), 17, faded, 2.0)));
    faded.setAlphaF(0.35);
    paperclip.addPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("paperclip"), 17, faded, 2.0)), QIcon::Disabled);
    m_attach->setIcon(paperclip);
    m_attach->setIconSize(QSize(17, 17));
    m_attach->setFixedSize(24, 26);
    m_attach->setToolTip(QStringLiteral("Attach files, or paste or drop an image"));
    setAssistiveName(*m_attach, QStringLiteral("Attach files"));
    m_attach->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_attach, &QPushButton::clicked, this, [this] {
        if (m_model)
            chooseAttachments(*m_model, *m_runtime, this);
    });
    layout->addWidget(m_attach);

    const bool codex = m_runtime->record().provider == Provider::codex;
    const QString provider = qt(Rules::assistantName(m_runtime->record().provider));
    auto *pill = new ConversationSettingPill(std::nullopt, provider,
                                             codex ? QStringLiteral("cpu") : QStringLiteral("sparkles"), false,
                                             controls);
    pill->setObjectName(QStringLiteral("providerPill"));
    pill->setToolTip(provider + QStringLiteral(" conversation"));
    setAssistiveName(*pill, provider + QStringLiteral(" conversation"));
    layout->addWidget(pill);
    layout->addWidget(new ConversationModelSetting(*m_model, *m_runtime, controls));
    layout->addWidget(new ConversationEffortSetting(*m_model, *m_runtime, controls));

    // Never wraps or shrinks: the layout keeps it whole at the trailing edge.
    auto *trailing = new QWidget(controls);
    trailing->setObjectName(QStringLiteral("sendRow"));
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *hint = new ThemedLabel(QString::fromUtf8(Rules::sendKeyHint), SystemColours::secondary, QuorlTheme::font(11), trailing);
    hint->setObjectName(QStringLiteral("keyHint"));
    hint->setToolTip(QString::fromUtf8(Rules::sendKeyHelp));
    // The schedule, the key hint, Stop and Send, in that order.
    row->addWidget(new ConversationScheduleButton(*m_model, m_runtime, m_preview, trailing), 0, Qt::AlignVCenter);
    row->addWidget(hint, 0, Qt::AlignVCenter);

    m_stop = new QPushButton(QStringLiteral("Stop"), trailing);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setIcon(composerIcon(QStringLiteral("stop.fill"), 12));
    m_stop->setIconSize(QSize(12, 12));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::regular, false))->apply(*m_stop);
    m_stop->setEnabled(!m_preview);
    m_stop->setToolTip(m_preview ? QStringLiteral("Use the State menu to change this sample")
                                 : QStringLiteral("Stop current work"));
    connect(m_stop, &QPushButton::clicked, this, [this] { stop(); });
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    m_send = new QPushButton(trailing);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setIconSize(QSize(13, 13));
    (new SendButtonStyle)->apply(*m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(trailing);
    return padded;
}

void ConversationComposer::refresh()
{
    if (!m_lifecycle)
        return;
    ConversationRuntime &runtime = *m_runtime;
    const std::optional<InputVerdict> writing = m_lifecycle->writing();
    const bool busy = runtime.busy();
    m_busyHint->setVisible(busy);
    m_preparing->setVisible(runtime.stagingAttachments() >= 1);
    m_placeholder->setText(qt(Rules::placeholder(writing, runtime.record().role, runtime.record().provider)));
    m_placeholder->adjustSize();
    m_placeholder->setVisible(runtime.draft().empty());
    m_placeholder->raise();
    m_attach->setEnabled(!writing);
    m_stop->setVisible(busy);
    const Rules::SendFace face = Rules::sendFace(writing);
    if (m_send->text() != qt(face.title)) {
        m_send->setText(qt(face.title));
        m_send->setIcon(composerIcon(qt(face.symbol), 13));
        m_send->setProperty("symbol", qt(face.symbol));
        m_send->updateGeometry();
    }
    m_send->setToolTip(qt(face.help));
    m_send->setEnabled(canSend());
    refreshRecoveries();
}

void ConversationComposer::refreshRecoveries()
{
    if (!m_model)
        return;
    const std::vector<OutgoingMessage> shown =
        ConversationDeliveryRecovery::shown(m_runtime->outgoing(), m_model->shared().scheduledMessages());
    std::vector<std::string> ids;
    for (const OutgoingMessage &message : shown)
        ids.push_back(message.id);
    if (ids == m_recoveryIDs)
        return;
    m_recoveryIDs = ids;
    emptyLayout(*m_recoveries);
    for (const OutgoingMessage &message : shown) {
        auto *card = new ConversationDeliveryRecovery(*m_runtime, message);
        m_recoveries->addWidget(card);
        // At once, not a turn of the loop later.
        card->show();
    }
    m_recoveries->parentWidget()->setVisible(!shown.empty());
}

ConversationCommands ConversationComposer::commands() const
{
    ConversationCommands commands;
    commands.model = m_model;
    commands.runtime = m_runtime;
    commands.preview = m_preview;
    commands.lifecycle = m_lifecycle;
    commands.composer = m_notes;
    commands.actions = m_model.data();
    return commands;
}

bool ConversationComposer::canSend() const
{
    return commands().canSend();
}

void ConversationComposer::send()
{
    commands().send();
    setComposing(true);
}

void ConversationComposer::stop()
{
    commands().stop();
}

void ConversationComposer::resizeDragged(double translation)
{
    if (!m_resizeStart)
        m_resizeStart = m_editorHeight;
    m_editorHeight = Rules::resizedEditorHeight(m_resizeStart, translation);
    m_editor->setFixedHeight(int(std::lround(m_editorHeight)));
}

void ConversationComposer::resizeEnded()
{
    m_resizeStart.reset();
}

void ConversationComposer::setComposing(bool composing)
{
    m_composing = composing;
    static_cast<MessageBox *>(m_box)->setComposing(composing);
    if (composing && m_editor->textView() && !m_editor->textView()->hasFocus())
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

bool ConversationComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->textView() && event->type() == QEvent::FocusOut) {
        m_composing = false;
        static_cast<MessageBox *>(m_box)->setComposing(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorl
