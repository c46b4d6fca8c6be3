#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quorl {

class AppModel;
class RegistryLibrary;
struct RegistryUser;

// The Storage section: where Quorl keeps its state, and a button that
// opens that folder in the file manager.
class SettingsStorage final : public QWidget {
    Q_OBJECT
public:
    SettingsStorage(AppModel &root, std::function<void(const QUrl &)> openFolder, QWidget *parent = nullptr);
    QPushButton *openButton() const { return m_open; }

private:
    QPushButton *m_open;
};

// The Debug section: the real or the test registry, its address and who is
// signed in there.
class SettingsDebug final : public QWidget {
    Q_OBJECT
public:
    SettingsDebug(RegistryLibrary &library, QWidget *parent = nullptr);

    // "email or name · id", or "Not signed in".
    static QString signedInText(const std::optional<RegistryUser> &user);

    QPushButton *realButton() const { return m_real; }
    QPushButton *testButton() const { return m_test; }
    QLabel *addressText() const { return m_address; }
    QLabel *userText() const { return m_user; }
    QLabel *errorText() const { return m_error; }

private:
    void showAccount();

    QPointer<RegistryLibrary> m_library;
    QPushButton *m_real;
    QPushButton *m_test;
    QLabel *m_address;
    QLabel *m_user;
    QLabel *m_error;
    QWidget *m_errorRow;
};

} // namespace quorl
