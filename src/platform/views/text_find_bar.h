#pragma once

#include <QPointer>
#include <QTextCursor>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTextEdit;
class QToolButton;

namespace quorl {

// A find bar over the document of any text editor: a field searched as it
// is typed, next and previous (Return and Shift+Return), and close
// (Escape). Hidden until opened.
class TextFindBar final : public QWidget {
    Q_OBJECT

public:
    explicit TextFindBar(QTextEdit &editor, QWidget *parent = nullptr);

    // How a match is shown; by default it becomes the editor's selection.
    std::function<void(const QTextCursor &match)> showMatch;

    void open();
    void close();
    bool isOpen() const { return isVisibleTo(parentWidget()); }
    // Moves to the next or the previous match, wrapping around the end.
    bool findNext();
    bool findPrevious();

    QLineEdit &field() const { return *m_field; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool find(bool backward, bool fromStart);

    QPointer<QTextEdit> m_editor;
    QLineEdit *m_field;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
};

} // namespace quorl
