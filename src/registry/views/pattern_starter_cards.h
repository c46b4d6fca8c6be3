#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quorl {

class RegistryAccount;

// The welcome block of a patterns library with no pattern yet: on the left
// importing from the registry, or the sign-in it needs; on the right
// creating a pattern; below, the account's last error. Importing and
// creating are the host's; the block owns only the sign-in.
class PatternStarterCards final : public QWidget {
    Q_OBJECT
public:
    enum class AccountCard { import, unavailable, running, signIn };

    PatternStarterCards(RegistryAccount &account, std::function<void()> create, std::function<void()> openMine,
                        QWidget *parent = nullptr);

    // The left card for the account as it stands; the first rule that holds.
    static AccountCard accountCard(const RegistryAccount &account);
    AccountCard shownCard() const { return m_shown; }
    QLabel *accountTitle() const { return m_title; }
    QLabel *accountDetail() const { return m_detail; }
    QLabel *errorText() const { return m_error; }
    QPushButton *button(const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAccount();

    QPointer<RegistryAccount> m_account;
    std::function<void()> m_create;
    std::function<void()> m_openMine;
    AccountCard m_shown = AccountCard::signIn;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
    QPushButton *m_import;
    QPushButton *m_signIn;
    QWidget *m_running;
    QLabel *m_error;
};

} // namespace quorl
