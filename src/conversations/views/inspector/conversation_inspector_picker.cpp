#include "conversations/views/inspector/conversation_inspector_picker.h"

#include "conversations/views/conversation_toolbar.h"
#include "platform/theme/system_motion.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quorl {

namespace {

QString tabTitle(ConversationInspectorTab tab)
{
    const std::string_view title = rawValue(tab);
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

// The translucent capsule behind the open segment.
class SelectedCapsule final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = QuorlTheme::ink.in(palette());
        fill.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, fill);
    }
};

// The count over the Claude segment's top trailing corner.
class CountBadge final : public QWidget {
public:
    explicit CountBadge(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAssistiveName(*this, {});
    }
    void setCount(int count)
    {
        m_text = QString::asprintf("%lld", qlonglong(count));
        const QFontMetrics metrics(font());
        resize(std::max(14, metrics.horizontalAdvance(m_text) + 6), 14);
        update();
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, LifecycleStyle::foreground.in(palette()));
        painter.setPen(LifecycleStyle::background.in(palette()));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

ConversationInspectorPicker::ConversationInspectorPicker(std::optional<ConversationInspectorTab> selection,
                                                         std::vector<ConversationInspectorTab> tabs, int claudeCount,
                                                         SystemMotion *motion, Select select, QWidget *parent)
    : QWidget(parent), m_selection(selection), m_tabs(std::move(tabs)), m_claudeCount(claudeCount), m_motion(motion),
      m_select(std::move(select))
{
    setObjectName(QStringLiteral("inspectorPicker"));
    setAssistiveName(*this, QStringLiteral("Conversation sidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new ConversationToolbarGroup(this);
    m_capsule = new SelectedCapsule(group);
    m_capsule->setObjectName(QStringLiteral("selectedInspector"));
    for (const ConversationInspectorTab tab : m_tabs) {
        auto *icon = new ConversationToolbarIcon(symbol(tab), false, group);
        // Each opens and closes its tab of the inspector: a screen reader
        // reads a toggle button, pressed while its tab is open.
        icon->setCheckable(true);
        announceAsToggle(*icon);
        icon->setObjectName(QStringLiteral("tab.") + tabTitle(tab));
        connect(icon, &QAbstractButton::clicked, this, [this, tab] { click(tab); });
        group->addControl(icon);
        m_segments.push_back(icon);
        if (tab == ConversationInspectorTab::claude) {
            auto *badge = new CountBadge(icon);
            badge->setObjectName(QStringLiteral("claudeCount"));
            badge->setFont(QuorlTheme::font(9, QFont::Medium));
            m_badge = badge;
        }
    }
    m_capsule->lower();
    layout->addWidget(group);
    m_glide = new QVariantAnimation(this);
    m_glide->setDuration(glideMilliseconds);
    m_glide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_capsule->setGeometry(value.toRect()); });
    refresh(false);
}

QString ConversationInspectorPicker::symbol(ConversationInspectorTab tab)
{
    switch (tab) {
    case ConversationInspectorTab::claude:
        return QStringLiteral("sparkles");
    case ConversationInspectorTab::files:
        return QStringLiteral("doc.badge.gearshape");
    case ConversationInspectorTab::attachments:
        return QStringLiteral("paperclip");
    case ConversationInspectorTab::details:
        return QStringLiteral("info.circle");
    }
    return {};
}

QString ConversationInspectorPicker::help(ConversationInspectorTab tab, bool open, int claudeCount)
{
    if (open)
        return QStringLiteral("Hide ") + tabTitle(tab);
    if (tab != ConversationInspectorTab::claude)
        return tabTitle(tab);
    QString text = QStringLiteral("Claude · its to-dos and processes");
    if (claudeCount >= 1)
        text += QStringLiteral(" · ") + QString::number(claudeCount);
    return text;
}

QString ConversationInspectorPicker::accessibleLabel(ConversationInspectorTab tab, int claudeCount)
{
    if (tab == ConversationInspectorTab::claude && claudeCount >= 1)
        return tabTitle(tab) + QStringLiteral(", ") + QString::number(claudeCount);
    return tabTitle(tab);
}

ConversationToolbarIcon *ConversationInspectorPicker::segment(ConversationInspectorTab tab) const
{
    for (std::size_t index = 0; index < m_tabs.size(); ++index)
        if (m_tabs[index] == tab)
            return m_segments[index];
    return nullptr;
}

bool ConversationInspectorPicker::gliding() const
{
    return m_glide->state() == QAbstractAnimation::Running;
}

void ConversationInspectorPicker::click(ConversationInspectorTab tab)
{
    m_selection = m_selection == tab ? std::nullopt : std::optional(tab);
    refresh(true);
    if (m_select)
        m_select(m_selection);
}

void ConversationInspectorPicker::setSelection(std::optional<ConversationInspectorTab> selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    refresh(true);
}

void ConversationInspectorPicker::setClaudeCount(int count)
{
    if (count == m_claudeCount)
        return;
    m_claudeCount = count;
    refresh(false);
}

QRect ConversationInspectorPicker::capsuleTarget() const
{
    const ConversationToolbarIcon *open = m_selection ? segment(*m_selection) : nullptr;
    return open ? open->geometry() : QRect();
}

void ConversationInspectorPicker::refresh(bool animated)
{
    for (std::size_t index = 0; index < m_tabs.size(); ++index) {
        const ConversationInspectorTab tab = m_tabs[index];
        const bool open = m_selection == tab;
        ConversationToolbarIcon *icon = m_segments[index];
        icon->setSelected(open);
        icon->setChecked(open);
        icon->setToolTip(help(tab, open, m_claudeCount));
        setAssistiveName(*icon, accessibleLabel(tab, m_claudeCount));
    }
    if (auto *badge = static_cast<CountBadge *>(m_badge)) {
        badge->setVisible(m_claudeCount > 0);
        badge->setCount(m_claudeCount);
        const QWidget *icon = badge->parentWidget();
        badge->move(icon->width() - badge->width(), 0);
        badge->raise();
    }
    const QRect target = capsuleTarget();
    const QRect from = m_capsule->isVisible() ? m_capsule->geometry() : QRect();
    m_capsule->setVisible(!target.isNull());
    const bool reduced = m_motion && m_motion->reducedMotion();
    m_glide->stop();
    if (animated && !reduced && !from.isNull() && !target.isNull() && from != target && isVisible()) {
        m_glide->setStartValue(from);
        m_glide->setEndValue(target);
        m_glide->start();
    } else if (!target.isNull()) {
        m_capsule->setGeometry(target);
    }
}

void ConversationInspectorPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh(false);
}

void ConversationInspectorPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh(false);
}

} // namespace quorl
