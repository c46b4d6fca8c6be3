#pragma once

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

namespace quorl {

// One cell of the grid as it is drawn: its characters, its resolved
// colours and attributes. A wide character fills two cells: the first has
// width 2, the second width 0 and no text.
struct TerminalCell {
    QString text;
    int width = 1;
    QColor foreground;
    QColor background;
    // The cell has no background of its own; the view's shows through.
    bool defaultBackground = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    bool operator==(const TerminalCell &) const = default;
};

// The state of one terminal screen: the cell grid, the cursor, the
// scroll-back and the keyboard's encoding, over libvterm. Lines are
// numbered over the whole history: line screenTop() is the screen's first
// row, lines from firstLine() up to it are scroll-back, so a line keeps its
// number while output scrolls it away. Main thread only.
class TerminalScreen {
public:
    // What the terminal reports back while it is fed or typed into.
    struct Reports {
        // Bytes for the program: typed keys and answers to its queries.
        std::function<void(const QByteArray &)> output;
        std::function<void(const QString &)> title;
        std::function<void()> bell;
    };

    // Lines kept above the screen; older ones are dropped.
    static constexpr int scrollbackLimit = 10000;

    TerminalScreen(int rows, int columns, QColor foreground, QColor background, Reports reports);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen &) = delete;
    TerminalScreen &operator=(const TerminalScreen &) = delete;

    void feed(const QByteArray &bytes);
    // At least 1 row and 2 columns, so a wide character fits.
    void resize(int rows, int columns);
    int rows() const;
    int columns() const;

    qint64 firstLine() const;
    qint64 screenTop() const;
    // A blank cell in the default colours outside the kept lines.
    TerminalCell cell(qint64 line, int column) const;
    // The text from (fromLine, fromColumn) up to but not including
    // (toLine, toColumn), blanks at the ends of lines dropped, lines joined
    // with line feeds.
    QString text(qint64 fromLine, int fromColumn, qint64 toLine, int toColumn) const;
    QString lineText(qint64 line) const;

    // Screen row and column of the cursor.
    QPoint cursor() const;
    bool cursorVisible() const;

    // A key the person pressed; true when it made bytes for the program.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Whether Ctrl with this key makes bytes for the program.
    static bool sendsWithControl(int key);
    // Text the person pasted, marked as a paste when the program asked.
    void paste(const QString &text);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quorl
