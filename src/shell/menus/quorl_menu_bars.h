#pragma once

#include "shell/menus/quorl_commands.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace quorl {

class FocusedValueTracker;

// Draws the command model into the menu bar of every top-level window, a
// bar of its own for each, and keeps the model's focus on the active
// window: the menus are rebuilt after the model announced a change and
// after the active window, the focus inside it or the set of windows
// changed. A rebuild waits while one of the menus is open.
class QuorlMenuBars final : public QObject {
    Q_OBJECT

public:
    explicit QuorlMenuBars(QuorlCommands &commands, QObject *parent = nullptr);
    ~QuorlMenuBars() override;

    // Replaces what the bar shows with the menus.
    static void fill(QMenuBar &bar, std::vector<CommandMenu> menus);
    // What the window offers the menus, with the open windows and the
    // focused text widget.
    static CommandFocus focusOf(QWidget *window);

    // The bar drawn in the window, if it has one.
    QMenuBar *barOf(const QWidget *window) const;
    // Reads the active window's focus and redraws every bar now.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach(QWidget *window);
    void schedule();

    QuorlCommands &m_commands;
    FocusedValueTracker *m_tracker;
    std::vector<QPointer<QMenuBar>> m_bars;
    // What every bar shows, shared with the drawn items that act on it.
    std::shared_ptr<std::vector<CommandMenu>> m_shown;
    bool m_scheduled = false;
    QPointer<QMenu> m_waitingOn;
};

} // namespace quorl
