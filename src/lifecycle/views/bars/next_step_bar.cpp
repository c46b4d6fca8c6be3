#include "lifecycle/views/bars/next_step_bar.h"

#include "lifecycle/views/bars/next_step_sentence.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr double barFillOpacity = 0.08;
constexpr double barLineOpacity = 0.3;

int barPoints(double length)
{
    return int(std::round(length));
}

QFont linkFont()
{
    QFont font = QuorlTheme::font(11);
    font.setUnderline(true);
    return font;
}

} // namespace

ThemeColour colour(NextStepTone tone)
{
    switch (tone) {
    case NextStepTone::muted:
        return LifecycleStyle::mutedForeground;
    case NextStepTone::amber:
        return LifecycleStyle::amberLine;
    case NextStepTone::violet:
        return LifecycleStyle::violet;
    case NextStepTone::green:
        return LifecycleStyle::success;
    case NextStepTone::blue:
        return LifecycleStyle::blue;
    }
    return LifecycleStyle::mutedForeground;
}

NextStepLink::NextStepLink(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(linkFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NextStepLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The focus ring runs along its inner edge, clear of the text; the
    // underline's softened ends reach a pixel past the text's advance.
    return {metrics.horizontalAdvance(text()) + 2 * (FocusRing::clearance + 1),
            metrics.height() + 2 * FocusRing::clearance};
}

void NextStepLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QString NextStepBar::restText(const QString &lead, const std::optional<QString> &rest)
{
    if (!rest)
        return {};
    return lead.isEmpty() ? *rest : QStringLiteral(" \u00b7 ") + *rest;
}

NextStepBar::NextStepBar(Content content, QWidget *action, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_action(action)
{
    setObjectName(QStringLiteral("nextStepBar"));
    setMinimumHeight(int(std::ceil(leastHeight)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(barPoints(m_content.inset), 0, barPoints(m_content.inset), 0);
    row->setSpacing(barPoints(spacing));
    if (m_content.working) {
        m_mark = new LifecycleMark(LifecycleMark::Kind::run, 8, this);
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
    }
    if (m_action) {
        m_action->setParent(this);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    m_sentence = new NextStepSentence(m_content.lead, restText(m_content.lead, m_content.rest), this);
    // The sentence takes the room left, so the link keeps to the trailing
    // edge at least one spacing away from it.
    row->addWidget(m_sentence, 1, Qt::AlignVCenter);
    if (m_content.goTo) {
        m_link = new NextStepLink(m_content.goTo->title, this);
        connect(m_link, &QAbstractButton::clicked, this, [this] {
            if (m_content.goTo->action)
                m_content.goTo->action();
        });
        row->addWidget(m_link, 0, Qt::AlignVCenter);
    }
}

void NextStepBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor tone = colour(m_content.tone).in(palette());
    // Over the page background, so the tint never shows what lies behind.
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    painter.fillRect(rect(), faded(tone, barFillOpacity));
    const QColor line = faded(tone, barLineOpacity);
    painter.fillRect(QRect(0, 0, width(), 1), line);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

} // namespace quorl
