#include "lifecycle/pages/releases/release_panes.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/work_format.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace quorl {

namespace {

QVBoxLayout *releasePaneColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

ThemedLabel *releasePaneLine(const QString &text)
{
    auto *line = new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(12));
    line->setObjectName(QStringLiteral("line"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    return line;
}

// The bar area of one row: a rounded blue fill in proportion to the scale.
class ReleaseBarArea final : public QWidget {
public:
    ReleaseBarArea(double fraction) : m_fraction(fraction)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, std::max(m_fraction * width(), 2.0), height()), 2, 2);
        painter.fillPath(bar, QColor(59, 130, 246, int(0.6 * 255 + 0.5)));
    }

private:
    double m_fraction;
};

QWidget *releaseFigure(const QString &value, const QString &caption)
{
    auto *figure = new QWidget;
    auto *column = new QVBoxLayout(figure);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *number = new ThemedLabel(value, LifecycleStyle::foreground, QuorlTheme::font(19.2, QFont::DemiBold));
    number->setObjectName(QStringLiteral("value"));
    column->addWidget(number);
    column->addWidget(new ThemedLabel(caption, LifecycleStyle::mutedForeground, QuorlTheme::font(11)));
    return figure;
}

} // namespace

ReleaseAgentPane::ReleaseAgentPane(AppModel &model, ReleasesSnapshot::Entry entry, EmbeddedPopOut popOut,
                                   const ConversationViewServices *services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_entry(std::move(entry)), m_popOut(std::move(popOut)), m_services(services)
{
    setObjectName(QStringLiteral("releaseAgentPane"));
    releasePaneColumn(this);
    refreshAfterChanges(model.shared(), *this, [this] { refresh(); });
    refresh();
}

void ReleaseAgentPane::setEntry(ReleasesSnapshot::Entry entry)
{
    m_entry = std::move(entry);
    refresh();
}

std::shared_ptr<ConversationRuntime> ReleaseAgentPane::runtime(const AppModel &model,
                                                               const ReleasesSnapshot::Entry &entry)
{
    if (!entry.agent)
        return nullptr;
    for (const std::shared_ptr<ConversationRuntime> &runtime : model.shared().conversations())
        if (runtime && runtime->id() == *entry.agent)
            return runtime;
    return nullptr;
}

void ReleaseAgentPane::refresh()
{
    if (!m_model)
        return;
    std::shared_ptr<ConversationRuntime> found = runtime(*m_model, m_entry);
    // Without the views' services a conversation cannot be drawn; the pane
    // then says it is not in this app.
    if (found && m_services) {
        if (m_conversation) {
            m_conversation->setRuntime(std::move(found));
            return;
        }
        emptyLayout(*layout());
        m_explained = false;
        m_conversation = new EmbeddedConversation(*m_model, std::move(found), m_popOut, *m_services);
        layout()->addWidget(m_conversation);
        return;
    }
    if (m_explained && m_explainedAgent == m_entry.agent)
        return;
    emptyLayout(*layout());
    m_conversation = nullptr;
    m_explained = true;
    m_explainedAgent = m_entry.agent;
    const QString version = QString::fromStdString(m_entry.version);
    const bool started = m_entry.agent.has_value();
    layout()->addWidget(new WorkPaneHeader(QStringLiteral("Release agent · ") + version,
                                           started ? QStringLiteral("its conversation is not in this app")
                                                   : QStringLiteral("not started"),
                                           nullptr));
    layout()->addWidget(
        releasePaneLine(started ? QStringLiteral("Not in this app.") : QStringLiteral("Starts with the release.")));
}

QString ReleasePerformancePane::underWay(const ReleasesSnapshot::Entry &entry, Date now)
{
    if (!entry.startedAt)
        return QStringLiteral("—");
    // A start after now (the record came from a machine whose clock ran
    // ahead, or this one was set back) has lasted no time yet.
    const double seconds = std::chrono::duration<double>(now - *entry.startedAt).count();
    return QString::fromStdString(WorkFormat::duration(std::max(seconds, 0.0)));
}

std::vector<ReleasePerformancePane::Bar> ReleasePerformancePane::bars(const ReleasesSnapshot::Entry &entry)
{
    if (!entry.testSeconds)
        return {};
    return {{QStringLiteral("Release tests"), *entry.testSeconds, entry.testsRunning}};
}

double ReleasePerformancePane::scale(const std::vector<Bar> &bars)
{
    double largest = 1;
    for (const Bar &bar : bars)
        largest = std::max(largest, bar.seconds);
    return largest;
}

ReleasePerformancePane::ReleasePerformancePane(const ReleasesSnapshot::Entry &entry, Date now, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("releasePerformancePane"));
    QVBoxLayout *column = releasePaneColumn(this);
    column->addWidget(new WorkPaneHeader(QStringLiteral("Performance"),
                                         entry.started ? std::nullopt : std::optional(QStringLiteral("nothing yet")),
                                         nullptr));
    if (!entry.started) {
        column->addWidget(releasePaneLine(QStringLiteral("The numbers start with the release.")), 1);
        return;
    }
    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Numbers"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(px(19.2), px(19.2), px(19.2), px(19.2));
    inner->setSpacing(px(19.2));
    auto *figures = new QHBoxLayout;
    figures->setSpacing(px(28.8));
    figures->addWidget(releaseFigure(underWay(entry, now), QStringLiteral("since it started")));
    figures->addWidget(releaseFigure(QStringLiteral("—"), QStringLiteral("tokens · release agent")));
    figures->addWidget(releaseFigure(QString::number(entry.testsRun), QStringLiteral("tests run")));
    figures->addStretch(1);
    inner->addLayout(figures);
    const std::vector<Bar> all = bars(entry);
    const double largest = scale(all);
    for (const Bar &bar : all) {
        auto *row = new QHBoxLayout;
        row->setSpacing(px(9.6));
        auto *label = new ThemedLabel(bar.label, LifecycleStyle::foreground, QuorlTheme::font(12));
        label->setFixedWidth(px(172.8));
        row->addWidget(label);
        auto *area = new ReleaseBarArea(bar.seconds / largest);
        area->setObjectName(QStringLiteral("bar"));
        row->addWidget(area, 1);
        auto *duration = new ThemedLabel(QString::fromStdString(WorkFormat::duration(bar.seconds))
                                             + (bar.running ? QStringLiteral("…") : QString()),
                                         LifecycleStyle::mutedForeground, QuorlTheme::font(11));
        duration->setObjectName(QStringLiteral("duration"));
        duration->setFixedWidth(px(76.8));
        duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(duration);
        inner->addLayout(row);
    }
    inner->addStretch(1);
    scroll->setWidget(content);
    clearScrollGround(*scroll);
    column->addWidget(scroll, 1);
}

} // namespace quorl
