#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorl {

class Blink;
class ProjectManagerPanel;

// The project manager's coloured button: its symbol and name, white on the
// project manager's violet (a deeper violet while the dock is open), and a
// blinking white dot while it works. It fills the height it is given.
class LauncherLabel final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr const char *name = "Project manager";
    static constexpr const char *closeHelp = "Close the project manager";

    LauncherLabel(bool busy, bool on, std::function<void()> action, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    bool on() const { return m_on; }
    void setBusy(bool busy);
    void setOn(bool on);
    // The busy dot's blink; none while idle. The dot is made each time the
    // label turns busy, so its blink starts as it appears.
    Blink *blink() const;
    // What the face is filled with now.
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The checked state only mirrors `on`; a press never flips it.
    void nextCheckState() override {}

private:
    void placeDot();

    bool m_busy;
    bool m_on;
    QPointer<QWidget> m_dot;
};

// The label of a window that has a project-manager panel: a press closes
// the open dock, or asks the project manager (which opens the dock) when
// it is closed.
class LauncherButton final : public QWidget {
    Q_OBJECT
public:
    LauncherButton(bool busy, ProjectManagerPanel &panel, QWidget *parent = nullptr);

    LauncherLabel *label() const { return m_label; }
    void press();

private:
    QPointer<ProjectManagerPanel> m_panel;
    LauncherLabel *m_label;
};

// The launcher a project window places where it wants the project manager
// at hand (the status bar does). With a panel it is a LauncherButton;
// without one a plain label whose press only asks. It asks through the
// project-manager action of the nearest host up its parent chain.
class ProjectManagerLauncher final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagerLauncher(ProjectManagerPanel *panel, QWidget *parent = nullptr);

    void setBusy(bool busy);
    LauncherLabel *label() const { return m_label; }
    LauncherButton *button() const { return m_button; }

private:
    LauncherButton *m_button = nullptr;
    LauncherLabel *m_label = nullptr;
};

} // namespace quorl
