#pragma once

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
// notice), and once more if the desktop then reports other decorations
// than it had at showing: under X11 the window manager reports its title
// bar only after the window is mapped, so a fit at showing alone leaves
// the frame a title bar too tall. A window shown again, or maximised
// first, keeps the size the person gave it. Menus, tool tips and other
// popups are placed by their owners. One for the whole application, made
// once at the start.
class WindowFitting final : public QObject {
    Q_OBJECT

public:
    // The decorations the desktop has reported around a window; none yet
    // while it has reported none.
    using Decorations = std::function<QMargins(const QWidget &)>;

    explicit WindowFitting(Decorations decorations = {}, QObject *parent = nullptr);
    ~WindowFitting() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown(QWidget &window);
    // Fits the window again if its decorations are reported now, or stops
    // waiting for them once it is hidden; the first move of a window whose
    // decorations were known already is the desktop's placing of it, which
    // may leave its frame past the area's edge.
    void decorated(QWidget &window, QEvent::Type event);

    Decorations m_decorations;
    // A window fitted at its first showing and the decorations counted
    // then, while it stays on screen and the desktop reports no others.
    struct Shown {
        QPointer<QWidget> window;
        QMargins counted;
    };
    std::vector<Shown> m_awaitingFrame;
};

} // namespace quorl
