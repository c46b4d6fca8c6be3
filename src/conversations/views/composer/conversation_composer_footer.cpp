#include "conversations/views/composer/conversation_composer_footer.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_commands_picker.h"
#include "conversations/views/inspector/conversation_usage_summary.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorl {
namespace {

constexpr int wideSpacing = 16;
constexpr int leastGap = 12;
constexpr int rowGap = 8;

QPixmap footerSymbol(const QString &name, const QWidget &widget)
{
    return QPixmap::fromImage(drawSymbol(name, 12, QuorlTheme::muted.in(widget.palette()), widget.devicePixelRatioF()));
}

constexpr std::string_view dictationUnavailable = "Dictation needs the Dictel add-on on this computer.";
constexpr Duration dictationNoticeShown = std::chrono::seconds(8);

// Holds the pending dismissal of a conversation's dictation notice; a child
// of the runtime, so the dismissal ends with it and a new notice replaces it.
class DictationNoticeDismissal final : public QObject {
public:
    explicit DictationNoticeDismissal(QObject *runtime) : QObject(runtime)
    {
        setObjectName(QStringLiteral("dictationNoticeDismissal"));
    }
    TimerHandle timer;
};

// The sentence is a passing word about a button press, not a state of the
// conversation, so it goes by itself after a few seconds unless another
// notice has taken its place meanwhile.
void sayDictationUnavailable(AppModel &model, ConversationRuntime &runtime)
{
    runtime.setNotice(std::string(dictationUnavailable));
    delete runtime.findChild<QObject *>(QStringLiteral("dictationNoticeDismissal"), Qt::FindDirectChildrenOnly);
    auto *dismissal = new DictationNoticeDismissal(&runtime);
    dismissal->timer = model.services().clock.schedule(dictationNoticeShown, [&runtime, dismissal] {
        if (runtime.notice() == dictationUnavailable)
            runtime.setNotice(std::nullopt);
        dismissal->deleteLater();
    });
}

void mute(QWidget &widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QuorlTheme::muted.in(palette));
    palette.setColor(QPalette::ButtonText, QuorlTheme::muted.in(palette));
    widget.setPalette(palette);
}

} // namespace

ConversationComposerFooter::ConversationComposerFooter(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                                       ComposerEditorHandle &editor, bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_editor(&editor)
{
    setObjectName(QStringLiteral("composerFooter"));
    mute(*this);

    m_subscription = new QWidget(this);
    m_subscription->setObjectName(QStringLiteral("subscription"));
    auto *mark = new QHBoxLayout(m_subscription);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(4);
    auto *shield = new QLabel(m_subscription);
    shield->setPixmap(footerSymbol(QStringLiteral("checkmark.shield"), *this));
    mark->addWidget(shield);
    auto *words = new QLabel(QStringLiteral("Subscription only"), m_subscription);
    words->setFont(QuorlTheme::font(12));
    mark->addWidget(words);

    m_tools = new QWidget(this);
    m_tools->setObjectName(QStringLiteral("tools"));
    auto *tools = new QHBoxLayout(m_tools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(14);
    tools->addWidget(new ConversationCommandsPicker(model, *m_runtime, editor, preview, m_tools), 0, Qt::AlignVCenter);
    m_dictate = new QPushButton(QStringLiteral("Dictate"), m_tools);
    m_dictate->setObjectName(QStringLiteral("dictate"));
    m_dictate->setFlat(true);
    m_dictate->setFont(QuorlTheme::font(12));
    m_dictate->setIcon(QIcon(footerSymbol(QStringLiteral("mic"), *this)));
    m_dictate->setIconSize(QSize(12, 12));
    setAssistiveName(*m_dictate, QStringLiteral("Dictate"));
    connect(m_dictate, &QPushButton::clicked, this, [this] { dictate(); });
    tools->addWidget(m_dictate, 0, Qt::AlignVCenter);

    m_summary = new ConversationUsageSummary(model, m_runtime, preview, this);

    refreshAfterChanges(model.shared(), *this, [this] { refreshHelp(); });
    refreshAfterChanges(model, *this, [this] { refreshHelp(); });
    refreshHelp();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ConversationComposerFooter::~ConversationComposerFooter() = default;

void ConversationComposerFooter::refreshHelp()
{
    if (!m_model)
        return;
    m_dictate->setToolTip(m_model->dictelRecordApp() ? QStringLiteral("Dictate with Dictel (Ctrl+D)")
                                                     : QStringLiteral("Dictation needs the Dictel add-on (Ctrl+D)"));
}

void ConversationComposerFooter::dictate(AppModel &model, ConversationRuntime &runtime, ComposerEditorHandle &editor)
{
    QPlainTextEdit *view = editor.editor;
    bool focused = false;
    if (view && view->window() && view->window()->isVisible() && view->isVisible()) {
        view->window()->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        focused = view->hasFocus() || view->window()->focusWidget() == view;
    }
    // The add-on is tried only once the text view holds the focus, so the
    // words land in the composer; the desktop has no dictation of its own.
    if (focused && model.recordDictation())
        return;
    sayDictationUnavailable(model, runtime);
}

void ConversationComposerFooter::dictate()
{
    if (m_model && m_editor)
        dictate(*m_model, *m_runtime, *m_editor);
    else if (m_model)
        sayDictationUnavailable(*m_model, *m_runtime);
}

int ConversationComposerFooter::oneRowWidth() const
{
    return m_subscription->sizeHint().width() + wideSpacing + leastGap + wideSpacing + m_tools->sizeHint().width()
           + wideSpacing + m_summary->sizeHint().width();
}

int ConversationComposerFooter::heightForWidth(int width) const
{
    const int first = std::max({m_subscription->sizeHint().height(), m_tools->sizeHint().height()});
    const int summary = m_summary->sizeHint().height();
    if (width >= oneRowWidth())
        return std::max(first, summary);
    return first + rowGap + summary;
}

QSize ConversationComposerFooter::sizeHint() const
{
    return {oneRowWidth(), heightForWidth(oneRowWidth())};
}

QSize ConversationComposerFooter::minimumSizeHint() const
{
    const int narrow = std::max(m_subscription->sizeHint().width() + leastGap + m_tools->sizeHint().width(),
                                m_summary->sizeHint().width());
    return {narrow, heightForWidth(narrow)};
}

void ConversationComposerFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ConversationComposerFooter::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void ConversationComposerFooter::place()
{
    const QSize subscription = m_subscription->sizeHint();
    const QSize tools = m_tools->sizeHint();
    const QSize summary = m_summary->sizeHint();
    const int w = width();
    const bool two = w < oneRowWidth();
    if (two != m_twoRows) {
        m_twoRows = two;
        updateGeometry();
    }
    const auto centred = [](int top, int rowHeight, QSize size) { return top + (rowHeight - size.height()) / 2; };
    if (!two) {
        const int h = height();
        m_subscription->setGeometry(0, centred(0, h, subscription), subscription.width(), subscription.height());
        const int summaryLeft = w - summary.width();
        m_summary->setGeometry(summaryLeft, centred(0, h, summary), summary.width(), summary.height());
        const int toolsLeft = summaryLeft - wideSpacing - tools.width();
        m_tools->setGeometry(toolsLeft, centred(0, h, tools), tools.width(), tools.height());
        return;
    }
    const int first = std::max(subscription.height(), tools.height());
    m_subscription->setGeometry(0, centred(0, first, subscription), subscription.width(), subscription.height());
    m_tools->setGeometry(w - tools.width(), centred(0, first, tools), tools.width(), tools.height());
    m_summary->setGeometry(w - summary.width(), first + rowGap, summary.width(), summary.height());
}

} // namespace quorl
