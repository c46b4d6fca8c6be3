#pragma once

#include "lifecycle/models/scope_choice.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class ProjectStore;

// The form in which the person adds a test: a name, a kind and a command.
// It hands them on as typed; the owner trims them and creates the test,
// keeping the form open with its texts until that has worked.
class NewTestForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr double formWidth = 384;

    using Create = std::function<void(const QString &name, const QString &kind, const QString &command)>;

    NewTestForm(Create create, std::function<void()> cancel, QWidget *parent = nullptr);

    // All three have text besides spaces and tabs.
    bool ready() const;
    // While the owner creates, nothing can be sent a second time.
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    QLineEdit &nameField() const { return *m_name; }
    QLineEdit &kindField() const { return *m_kind; }
    QLineEdit &commandField() const { return *m_command; }
    QPushButton &addButton() const { return *m_add; }
    QPushButton &cancelButton() const { return *m_cancel; }
    QLabel &errorLine() const { return *m_error; }

private:
    void follow();

    Create m_create;
    std::function<void()> m_cancelAction;
    bool m_busy = false;
    QLineEdit *m_name;
    QLineEdit *m_kind;
    QLineEdit *m_command;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_add;
};

// The form that approves a test: what it proves and the app and feature
// scopes it covers, loaded from the record when the form opens.
class ApproveTestForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr double formWidth = 384;

    ApproveTestForm(std::shared_ptr<ProjectStore> store, QUuid testID, std::function<void()> done,
                    QWidget *parent = nullptr);

    const std::vector<ScopeChoice> &choices() const { return m_choices; }
    const std::set<QUuid> &scopes() const { return m_scopes; }
    void setTicked(const QUuid &scope, bool ticked);
    const std::optional<QString> &error() const { return m_errorText; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }

    // Approves with the trimmed proves text and the ticked scopes in the
    // choices' order; a press while one approval runs does nothing.
    void approve();
    // The ids to approve with: the choices' ids that are ticked, in order.
    static std::vector<QUuid> chosen(const std::vector<ScopeChoice> &choices, const std::set<QUuid> &ticked);
    // Spaces, tabs and line breaks off both ends.
    static QString trimmedProves(const QString &text);

    QPlainTextEdit &provesField() const { return *m_proves; }
    QPushButton &approveButton() const { return *m_approve; }
    QPushButton &cancelButton() const { return *m_cancel; }
    QCheckBox *checkBox(const QUuid &scope) const;

private:
    struct Loaded {
        std::optional<std::vector<ScopeChoice>> choices;
        std::optional<std::set<QUuid>> scopes;
        std::optional<QString> proves;
        std::optional<QString> error;
    };
    static QCoro::Task<void> load(QPointer<ApproveTestForm> form, std::shared_ptr<ProjectStore> store, QUuid test);
    static QCoro::Task<void> approving(QPointer<ApproveTestForm> form, std::shared_ptr<ProjectStore> store, QUuid test,
                                       std::string proves, std::vector<QUuid> scopes);
    void applyLoaded(Loaded loaded);
    void rebuildScopes();
    void setError(std::optional<QString> error);
    void follow();

    std::shared_ptr<ProjectStore> m_store;
    QUuid m_testID;
    std::function<void()> m_done;
    std::vector<ScopeChoice> m_choices;
    std::set<QUuid> m_scopes;
    std::optional<QString> m_errorText;
    bool m_loaded = false;
    bool m_busy = false;
    QPlainTextEdit *m_proves;
    QWidget *m_sections;
    QVBoxLayout *m_sectionsColumn;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_approve;
};

} // namespace quorl
