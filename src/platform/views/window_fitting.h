#pragma once

#include "core/time/clock.h"

#include <QMargins>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace quorl {

// Fits every window of the application to its screen's free area as it is
// first shown, wherever it was made (the scene registry, a dialog, a
// notice), and again at each move and resize while the desktop settles it:
// under X11 the window manager reports its title bar only after the window
// is mapped, and may place the window more than once after that, so a fit
// at showing alone, or at the first placing, can leave the frame a title
// bar too tall or past the area's edge. Once settled, and if hidden or
// maximised first, the window keeps what the person makes of it. Menus,
// tool tips and other popups are placed by their owners. One for the whole
// application, made once at the start.
class WindowFitting final : public QObject {
    Q_OBJECT

public:
    // The decorations the desktop has reported around a window; none yet
    // while it has reported none.
    using Decorations = std::function<QMargins(const QWidget &)>;

    // How long after its showing the desktop is taken to be still placing
    // a window: its moves and resizes until then are the desktop's.
    static constexpr Duration settling{2000};

    explicit WindowFitting(Clock &clock = SystemClock::shared(), Decorations decorations = {},
                           QObject *parent = nullptr);
    ~WindowFitting() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown(QWidget &window);
    // Fits a settling window again to the frame the desktop gives it now,
    // or leaves it to the person once hidden, maximised or settled.
    void placed(QWidget &window, QEvent::Type event);

    Clock &m_clock;
    Decorations m_decorations;
    // A window fitted at its first showing, until the desktop is taken to
    // have settled it.
    struct Settling {
        QPointer<QWidget> window;
        Date until;
    };
    std::vector<Settling> m_settling;
};

} // namespace quorl
