#pragma once

#include "workspace/terminal_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorl {

class TerminalScreen;
class TerminalSession;

// A terminal drawn cell by cell in the mono face: the session's output on
// a libvterm screen, typing sent as the bytes a terminal sends, the size
// following the widget, scroll-back on the wheel, selection with
// Ctrl+Shift+C and Ctrl+Shift+V for the clipboard (Ctrl+C and Ctrl+V stay
// with the program), and Ctrl-click on a web or mail link. It leaves its
// session when it is destroyed.
class TerminalEmulatorView final : public QWidget, public TerminalView {
    Q_OBJECT
public:
    // Dark whatever the appearance: a terminal's programs choose their
    // colours against this background.
    static QColor foreground();
    static QColor background();
    // The blank margin around the grid, so text does not touch the edge.
    static constexpr int inset = 4;

    explicit TerminalEmulatorView(QWidget *parent = nullptr);
    ~TerminalEmulatorView() override;

    void setReceiver(TerminalSession *session) override;
    void feed(const QByteArray &bytes) override;
    int columns() const override;
    int rows() const override;

    const TerminalScreen &screen() const { return *m_screen; }
    QSize cellSize() const { return m_cell; }
    // Lines scrolled back from the live screen.
    int scrolledBack() const { return m_scrolledBack; }
    void scrollBack(int lines);
    QString selectedText() const;
    void selectAll();
    void copySelection() const;
    void pasteClipboard();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Ctrl+Tab or Ctrl+Shift+Tab, the way out of the terminal.
    static bool leavesTheTerminal(const QKeyEvent &key);
    // A chord no shell needs, left to the window's shortcuts.
    static bool isTheWindows(const QKeyEvent &key);

    struct Spot {
        qint64 line = 0;
        int column = 0;
        auto operator<=>(const Spot &) const = default;
    };

    void sendToProgram(const QByteArray &bytes);
    void fitToSize();
    Spot spotAt(QPointF point) const;
    int cellColumn(QPointF point) const;
    qint64 topLine() const;
    std::optional<std::pair<Spot, Spot>> selection() const;
    bool selected(qint64 line, int column) const;
    QString linkAt(Spot spot) const;
    void paintLine(class QPainter &painter, qint64 line, int y) const;

    std::unique_ptr<TerminalScreen> m_screen;
    QPointer<TerminalSession> m_session;
    QFont m_font;
    QFont m_boldFont;
    QSize m_cell;
    int m_scrolledBack = 0;
    std::optional<Spot> m_anchor;
    Spot m_extent;
    bool m_selecting = false;
    int m_wheelRemainder = 0;
};

} // namespace quorl
