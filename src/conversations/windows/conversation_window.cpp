#include "conversations/windows/conversation_window.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/json/state_json.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/text/themed_label.h"
#include "window_kit/window_trail.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The sample banner on the header strip's colour, across the window.
class SampleBanner final : public QWidget {
public:
    explicit SampleBanner(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sampleBanner"));
        auto *row = new QVBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        auto *text = new ThemedLabel(QString::fromUtf8(ConversationWindow::sampleBanner), QuorlTheme::muted,
                                     QuorlTheme::font(12), this);
        text->setObjectName(QStringLiteral("sampleBannerText"));
        row->addWidget(text, 0, Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QuorlTheme::header.in(palette()));
    }
};

} // namespace

ConversationWindow::ConversationWindow(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                                       std::optional<ConversationInspectorTab> initialInspector,
                                       const ViewFactory &makeView, SystemLog log, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(std::move(runtime)), m_preview(preview),
      m_viewport(new TranscriptViewport(this)), m_log(std::move(log))
{
    setObjectName(QStringLiteral("conversationWindow"));
    setMinimumSize(minimumWindowSize);
    setFont(QuorlTheme::font(16));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QuorlTheme::ink.in(colours));
    setPalette(colours);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_preview)
        column->addWidget(new SampleBanner(this));
    QWidget *view = makeView ? makeView(model, m_runtime, m_preview, initialInspector, *m_viewport, this) : nullptr;
    if (view)
        column->addWidget(view, 1);
    else
        column->addStretch(1);
    refreshAfterChanges(*m_runtime, *this, [this] { showTitle(); });
    refreshAfterChanges(model, *this, [this] { showTitle(); });
}

ConversationWindow::~ConversationWindow() = default;

QString ConversationWindow::title() const
{
    const std::string &conversation = m_runtime->record().title;
    if (m_preview || !m_model)
        return QString::fromStdString(conversation);
    return QString::fromStdString(
        WindowTrail::title(m_model->projectName(), WindowPlace(WorkspaceSection::conversations, conversation)));
}

void ConversationWindow::showTitle()
{
    window()->setWindowTitle(title());
}

void ConversationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showTitle();
    // Once per window, and never for a sample.
    if (m_preview || m_logged)
        return;
    m_logged = true;
    if (m_log)
        m_log("Conversation window opened: " + uppercaseUUID(m_runtime->id()));
}

void ConversationWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl
