#pragma once

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QTimer;
class QToolButton;

namespace quorl {

// A find bar over the document of any text editor: a field searched as it
// is typed, next and previous (Return and Shift+Return), and close
// (Escape). Hidden until opened.
class TextFindBar final : public QWidget {
    Q_OBJECT

public:
    explicit TextFindBar(QTextEdit &editor, QWidget *parent = nullptr);
    explicit TextFindBar(QPlainTextEdit &editor, QWidget *parent = nullptr);

    // How a match is shown; by default it becomes the editor's selection.
    std::function<void(const QTextCursor &match)> showMatch;

    // Find…, Find Next and Find Previous from the keyboard while the focus
    // is anywhere inside `scope`.
    void addShortcuts(QWidget &scope);

    void open();
    void close();
    bool isOpen() const { return isVisibleTo(parentWidget()); }
    // Moves to the next or the previous match, wrapping around the end;
    // true when it did at once. A long text is read a part at each turn of
    // the event loop, so a match far away is shown, or "Not found", later.
    bool findNext();
    bool findPrevious();

    QLineEdit &field() const { return *m_field; }
    // Shown while the term is nowhere in the text.
    bool showsNotFound() const;

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TextFindBar(QWidget &editor, std::function<QTextCursor()> cursor,
                std::function<void(const QTextCursor &)> setCursor, QWidget *parent);
    // Where a search stands between turns: the term's lines, the position
    // looked from next, the direction, and once it wrapped around the end,
    // the start of the line it set out from, where it stops.
    struct Search {
        QStringList lines;
        bool backward = false;
        int at = 0;
        bool wrapped = false;
        int origin = 0;
    };

    bool find(bool backward, bool fromStart);
    bool readOnePart();
    void findFromKeyboard(bool backward);

    QPointer<QWidget> m_editor;
    std::function<QTextCursor()> m_cursor;
    Search m_search;
    QTimer *m_nextPart;
    QLineEdit *m_field;
    QLabel *m_notFound;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
};

} // namespace quorl
