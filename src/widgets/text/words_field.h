#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace quorl {

// The one-row form in which the person adds a few words to an action: the
// text, growing from one line to four, the action's button and "Cancel".
// A required text that trims to nothing keeps the action disabled; Return
// takes the action only while it is enabled. The caller owns the text.
class LifecycleWordsField final : public QWidget {
    Q_OBJECT
public:
    static constexpr int mostLines = 4;

    LifecycleWordsField(const QString &placeholder, const QString &text, const QString &action, bool optional,
                        std::function<void()> submit, std::function<void()> cancel, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QPlainTextEdit &field() const { return *m_field; }
    QPushButton &actionButton() const { return *m_action; }
    QPushButton &cancelButton() const { return *m_cancel; }
    static bool enabled(const QString &text, bool optional);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    bool m_optional;
    QPlainTextEdit *m_field;
    QPushButton *m_action;
    QPushButton *m_cancel;
};

} // namespace quorl
