#pragma once

#include "core/time/clock.h"

#include <QPointer>
#include <QWidget>

namespace quorl {

class SystemMotion;

// The slowly moving band of colour along a working conversation's
// composer. It fills the space its user gives it, takes no clicks and asks
// for at most 20 frames a second while shown, none while the desktop asks
// for reduced motion. Its phase comes from the clock alone, so every glow
// on screen moves in step.
class ConversationWorkingGlow final : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration frameInterval = std::chrono::milliseconds(50);
    // The desktop has no reduce-transparency setting here, so the glow is
    // always drawn at the fuller of the two opacities.
    static constexpr double opacity = 0.16;
    static constexpr Duration period = std::chrono::seconds(5);

    ConversationWorkingGlow(Clock &clock, SystemMotion &motion, QWidget *parent = nullptr);

    // How far the gradient, twice `width` wide, is shifted to the left at
    // `now`: one full width per period, counted from 2001-01-01 UTC, and
    // none while motion is reduced.
    static double shift(Date now, double width, bool reducedMotion);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool reducedMotion() const;
    void followMotion();
    void scheduleFrame();

    Clock &m_clock;
    QPointer<SystemMotion> m_motion;
    TimerHandle m_frame;
};

} // namespace quorl
