#include "shell/help/native_guide_view.h"

#include "app/detached_task.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/processes/background_work.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "widgets/layout/heads.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/first_field.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr int guideSidebarWidth = 230;

// A filled rectangle in a theme colour, resolved in the appearance drawn.
class GuideFill final : public QWidget {
public:
    GuideFill(ThemeColour colour, QWidget *parent, double opacity = 1)
        : QWidget(parent), m_colour(colour), m_opacity(opacity)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), faded(m_colour.in(palette()), m_opacity));
    }

private:
    ThemeColour m_colour;
    double m_opacity;
};

QWidget *guideRule(Qt::Orientation orientation, QWidget *parent)
{
    auto *rule = new GuideFill(LifecycleStyle::border, parent);
    if (orientation == Qt::Vertical)
        rule->setFixedWidth(1);
    else
        rule->setFixedHeight(1);
    return rule;
}

} // namespace

// One entry of the sidebar: the whole rounded rectangle takes the click.
class QuorlGuideRow final : public QAbstractButton {
public:
    QuorlGuideRow(std::string id, const QString &title, const QString &icon, QWidget *parent)
        : QAbstractButton(parent), m_id(std::move(id))
    {
        setObjectName(QStringLiteral("guideRow-") + QString::fromStdString(m_id));
        setAssistiveName(*this, title);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(8);
        if (!icon.isEmpty()) {
            auto *symbol = new SymbolView(icon, 14, LifecycleStyle::foreground, this);
            symbol->setFixedWidth(14);
            symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(symbol);
        }
        m_title = new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(15.6), this);
        m_title->setObjectName(QStringLiteral("guideRowTitle"));
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(m_title, 1);
    }

    const std::string &id() const { return m_id; }
    bool selected() const { return m_selected; }

    void setSelected(bool selected)
    {
        m_selected = selected;
        m_title->setFont(QuorlTheme::font(15.6, selected ? QFont::DemiBold : QFont::Normal));
        update();
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, LifecycleStyle::muted.in(palette()));
    }

private:
    std::string m_id;
    ThemedLabel *m_title;
    bool m_selected = false;
};

// The rendered topic: one document in the transcript view, whose pictures
// are read from the resource folder.
class GuideTopicPane final : public QWidget {
public:
    GuideTopicPane(std::filesystem::path resourceFolder, Clock &clock, QWidget *parent)
        : QWidget(parent), m_resourceFolder(std::move(resourceFolder)), m_viewport(new TranscriptViewport(this))
    {
        setObjectName(QStringLiteral("guideTopic"));
        m_viewport->followsTail = false;
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_view = new TranscriptView(*m_viewport, TranscriptLinkActions{}, clock, true, this);
        column->addWidget(m_view);
    }

    void showTopic(const std::string &id, const std::string &text)
    {
        TranscriptEntry entry;
        entry.id = id;
        entry.text = text;
        TranscriptViewInput input;
        input.entries = {std::move(entry)};
        input.documentMode = true;
        input.assistantName = QStringLiteral("Assistant");
        if (!m_resourceFolder.empty())
            input.imageRoots = {m_resourceFolder};
        m_view->update(input);
    }

    TranscriptView &view() const { return *m_view; }

private:
    std::filesystem::path m_resourceFolder;
    TranscriptViewport *m_viewport;
    TranscriptView *m_view;
};

NativeGuideView::NativeGuideView(std::vector<NativeGuide::Topic> topics, std::filesystem::path resourceFolder,
                                 Clock &clock, FeedbackForm feedbackForm, QWidget *parent)
    : QWidget(parent), m_topics(std::move(topics)), m_resourceFolder(std::move(resourceFolder)), m_clock(clock),
      m_feedbackForm(std::move(feedbackForm))
{
    setObjectName(QStringLiteral("nativeGuideView"));
    setMinimumSize(minimumWindowSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new LifecycleParts::AppWindowHead(QStringLiteral("questionmark.circle"), QStringLiteral("Help · How Quorl works"),
                                        this));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    auto *sidebar = new GuideFill(LifecycleStyle::muted, this, 0.5);
    sidebar->setObjectName(QStringLiteral("guideSidebar"));
    sidebar->setFixedWidth(guideSidebarWidth);
    auto *side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto *caption = new ThemedLabel(QStringLiteral("TOPICS"), LifecycleStyle::mutedForeground,
                                    QuorlTheme::font(13.2, QFont::DemiBold), sidebar);
    caption->setObjectName(QStringLiteral("topicsCaption"));
    caption->setContentsMargins(18, 16, 18, 6);
    side->addWidget(caption);
    auto *scroll = new QScrollArea(sidebar);
    passTabThrough(*scroll, QStringLiteral("Topics"));
    scroll->setObjectName(QStringLiteral("topicList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 0, 8, 8);
    rows->setSpacing(1);
    const auto addRow = [this](QBoxLayout &into, const std::string &id, const QString &title, const QString &icon,
                               QWidget *parent) {
        auto *row = new QuorlGuideRow(id, title, icon, parent);
        connect(row, &QAbstractButton::clicked, this, [this, id] { select(id); });
        m_rows.push_back(row);
        into.addWidget(row);
    };
    for (const NativeGuide::Topic &topic : m_topics)
        addRow(*rows, topic.id, QString::fromStdString(topic.title), QString(), list);
    rows->addStretch(1);
    scroll->setWidget(list);
    side->addWidget(scroll, 1);
    if (m_feedbackForm) {
        side->addWidget(guideRule(Qt::Horizontal, sidebar));
        auto *feedback = new QVBoxLayout;
        feedback->setContentsMargins(8, 8, 8, 8);
        addRow(*feedback, feedbackId, QStringLiteral("Feedback"), QStringLiteral("paperplane"), sidebar);
        side->addLayout(feedback);
    }
    body->addWidget(sidebar);
    body->addWidget(guideRule(Qt::Vertical, this));
    m_detail = new QVBoxLayout;
    m_detail->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_detail, 1);

    m_topic = !m_topics.empty() ? m_topics.front().id : std::string(feedbackId);
    showSelection();
}

NativeGuideView::~NativeGuideView() = default;

void NativeGuideView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

void NativeGuideView::select(const std::string &id)
{
    m_topic = id;
    showSelection();
    // The form the person chose takes the focus, so that typing goes into
    // it; a topic leaves the focus on its row, where the topics are walked.
    if (m_topic == feedbackId && m_feedback) {
        m_feedback->show();
        focusFirstField(*m_feedback);
    }
}

void NativeGuideView::showSelection()
{
    for (QuorlGuideRow *row : m_rows)
        row->setSelected(row->id() == m_topic);
    if (m_topic == feedbackId && m_feedbackForm) {
        // The pane and its viewport go with the topic; the form starts
        // fresh each time it is shown.
        delete m_pane.data();
        if (!m_feedback) {
            m_feedback = m_feedbackForm(this);
            m_detail->addWidget(m_feedback);
        }
        return;
    }
    delete m_feedback.data();
    if (!m_pane) {
        m_pane = new GuideTopicPane(m_resourceFolder, m_clock, this);
        m_detail->addWidget(m_pane);
    }
    std::string text;
    for (const NativeGuide::Topic &topic : m_topics)
        if (topic.id == m_topic) {
            text = topic.text;
            break;
        }
    m_pane->showTopic(m_topic, text);
}

void declareGuideScene(SceneRegistry &scenes, std::filesystem::path resourceFolder, Clock &clock,
                       NativeGuideView::FeedbackForm feedbackForm)
{
    Scene scene;
    scene.id = QString::fromLatin1(NativeGuideView::sceneId);
    scene.title = QStringLiteral("Help");
    scene.kind = SceneKind::singleWindow;
    scene.defaultSize = NativeGuideView::defaultWindowSize;
    scene.minimumSize = NativeGuideView::minimumWindowSize;
    scene.style = SceneStyle::hiddenTitleBar;
    // The guide is read once, away from the window; a window opened before
    // that has finished waits for the same reading.
    startDetached(runInBackground([resourceFolder] { NativeGuide::topics(resourceFolder); }));
    scene.content = [resourceFolder = std::move(resourceFolder), &clock,
                     feedbackForm = std::move(feedbackForm)](const std::optional<WindowValue> &) -> QWidget * {
        return new NativeGuideView(NativeGuide::topics(resourceFolder), resourceFolder, clock, feedbackForm);
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
