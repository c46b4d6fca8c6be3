#pragma once

#include <QDialog>

class QLineEdit;

namespace quorl {

// Asks for a conversation's new name, filled with the current one. Either
// button closes it; "Save" hands the text on as typed, for the rename to
// trim and check.
class RenameConversationDialog final : public QDialog {
    Q_OBJECT

public:
    explicit RenameConversationDialog(const QString &title, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void saved(const QString &title);

private:
    QLineEdit *m_field;
};

} // namespace quorl
