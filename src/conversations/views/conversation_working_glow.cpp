#include "conversations/views/conversation_working_glow.h"

#include "platform/theme/system_colours.h"
#include "platform/theme/system_motion.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>

namespace quorl {

namespace {

// 2001-01-01 00:00:00 UTC, from which the phase is counted.
constexpr Date referenceDate{std::chrono::seconds(978'307'200)};

} // namespace

ConversationWorkingGlow::ConversationWorkingGlow(Clock &clock, SystemMotion &motion, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_motion(&motion)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&motion, &SystemMotion::changed, this, &ConversationWorkingGlow::followMotion);
}

double ConversationWorkingGlow::shift(Date now, double width, bool reducedMotion)
{
    if (reducedMotion)
        return 0;
    // Whole milliseconds keep the phase exact however far from the
    // reference date the clock stands.
    const auto periodMs = std::chrono::duration_cast<std::chrono::milliseconds>(period).count();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - referenceDate).count();
    const auto phase = ((since % periodMs) + periodMs) % periodMs;
    return width * double(phase) / double(periodMs);
}

bool ConversationWorkingGlow::reducedMotion() const
{
    return m_motion && m_motion->reducedMotion();
}

void ConversationWorkingGlow::paintEvent(QPaintEvent *)
{
    const double width = this->width();
    if (width <= 0)
        return;
    const double left = -shift(m_clock.now(), width, reducedMotion());
    // The colours repeat every width, so the jump back at the end of a
    // period cannot be seen.
    const std::array<ThemeColour, 9> colours{SystemColours::blue,   SystemColours::cyan, SystemColours::purple,
                                             SystemColours::pink,   SystemColours::blue, SystemColours::cyan,
                                             SystemColours::purple, SystemColours::pink, SystemColours::blue};
    QLinearGradient gradient(QPointF(left, 0), QPointF(left + 2 * width, 0));
    for (std::size_t index = 0; index < colours.size(); ++index)
        gradient.setColorAt(double(index) / double(colours.size() - 1), colours[index].in(palette()));
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.fillRect(QRectF(left, 0, 2 * width, height()), gradient);
}

void ConversationWorkingGlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleFrame();
}

void ConversationWorkingGlow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frame.cancel();
}

void ConversationWorkingGlow::followMotion()
{
    m_frame.cancel();
    scheduleFrame();
    update();
}

void ConversationWorkingGlow::scheduleFrame()
{
    // Each frame asks for the next only once it has come, so however late
    // the timers run the glow never asks for more than one a frame interval.
    if (m_frame.isActive() || !isVisible() || reducedMotion())
        return;
    m_frame = m_clock.schedule(frameInterval, [this] {
        m_frame = TimerHandle();
        update();
        scheduleFrame();
    });
}

} // namespace quorl
