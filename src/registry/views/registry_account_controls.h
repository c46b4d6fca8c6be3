#pragma once

#include "widgets/text/long_text_label.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quorl {

class RegistryAccount;
class RegistryLibrary;

// The person's registry sign-in with its controls: who is signed in (or
// how to sign in), sign in, cancel a sign-in that waits for the browser,
// sign in again, sign out, a mark while the test registry is in use, the
// account's last error, and where the sign-in is kept when that is weaker
// than the desktop's secret store. Restores the saved sign-in when shown.
class RegistryAccountControls final : public QWidget {
    Q_OBJECT
public:
    RegistryAccountControls(RegistryLibrary &library, QWidget *parent = nullptr);

    QPushButton *button(const QString &title) const;
    QLabel *stateText() const { return m_state; }
    QLabel *errorText() const { return m_error; }
    QLabel *storageText() const { return m_storage; }
    QLabel *testBadge() const { return m_badge; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAccount();

    QPointer<RegistryLibrary> m_library;
    QPointer<RegistryAccount> m_account;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_badge;
    LongTextLabel *m_state;
    QLabel *m_secondary;
    QWidget *m_progress;
    QPushButton *m_signIn;
    QPushButton *m_signInAgain;
    QPushButton *m_signOut;
    QPushButton *m_cancel;
    QLabel *m_error;
    QLabel *m_storage;
};

} // namespace quorl
