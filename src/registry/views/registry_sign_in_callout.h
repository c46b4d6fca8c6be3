#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorl {

class RegistryAccount;

// The invitation to sign in to the registry on the patterns page, and the
// place where the account's last error shows there. Signed in without an
// error it shows nothing and takes no room.
class RegistrySignInCallout final : public QWidget {
    Q_OBJECT
public:
    explicit RegistrySignInCallout(RegistryAccount &account, QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }
    QLabel *message() const { return m_message; }
    QLabel *errorText() const { return m_error; }
    QPushButton *signInButton() const { return m_signIn; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAccount();

    QPointer<RegistryAccount> m_account;
    QWidget *m_card;
    QLabel *m_message;
    QWidget *m_progress;
    QPushButton *m_signIn;
    QPushButton *m_cancel;
    QLabel *m_error;
};

} // namespace quorl
