#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorl {

class RegistryAccount;
class RegistryTestBadge;

// Who is signed in to the registry, read-only. Signed out it says where to
// sign in; signed in it shows the identity only when given a label, and
// otherwise takes no room. Asks for the saved sign-in when it appears.
class RegistryAccountLine final : public QWidget {
    Q_OBJECT
public:
    RegistryAccountLine(RegistryAccount &account, std::optional<QString> label, QWidget *parent = nullptr);

    void setLabel(std::optional<QString> label);
    // Signed out, or signed in with a label; a host hides a line that
    // shows nothing, so it leaves no gap.
    bool showsSomething() const;
    QLabel *notice() const { return m_notice; }
    QLabel *primary() const { return m_primary; }
    QLabel *secondary() const { return m_secondary; }
    QLabel *storage() const { return m_storage; }
    RegistryTestBadge *badge() const { return m_badge; }

Q_SIGNALS:
    void shownChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAccount();

    QPointer<RegistryAccount> m_account;
    std::optional<QString> m_label;
    QWidget *m_signedOut;
    QLabel *m_notice;
    QWidget *m_identity;
    QLabel *m_labelText;
    QLabel *m_primary;
    QLabel *m_secondary;
    RegistryTestBadge *m_badge;
    QLabel *m_storage;
};

} // namespace quorl
