#pragma once

#include "governance/governance_store.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorl {

class GovernanceUpdates;

// The sheet in which the person starts a new pattern or principle: a name
// and, in their words, what it should capture. Creating writes a file that
// holds only the name and hands the item and the brief to the presenter,
// whose authoring conversation writes the body.
class GovernanceNewSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 560;

    // `created` gets the saved item and the brief exactly as typed, once,
    // before the sheet closes. `updates` records the library change; none
    // records nothing.
    GovernanceNewSheet(GovernanceStore store, GovernanceUpdates *updates,
                       std::function<void(const GovernanceItem &, const std::string &)> created,
                       QWidget *parent = nullptr);

    QLineEdit &nameField() const { return *m_name; }
    QPlainTextEdit &briefEditor() const { return *m_brief; }
    QPushButton &createButton() const { return *m_create; }
    QLabel &errorLine() const { return *m_error; }
    // True while a create writes the file.
    bool working() const { return m_working; }
    // What "Create" and Ctrl+Return do: nothing unless both the name and
    // the brief hold more than white space.
    void create();
    // Refused while a create writes, so its outcome always has a sheet.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool canCreate() const;
    void refreshCreate();
    void failed(const QString &sentence);
    void finished(const GovernanceItem &item, const std::string &brief);

    GovernanceStore m_store;
    QPointer<GovernanceUpdates> m_updates;
    std::function<void(const GovernanceItem &, const std::string &)> m_created;
    QLineEdit *m_name;
    QPlainTextEdit *m_brief;
    QLabel *m_error;
    QPushButton *m_create;
    bool m_working = false;
};

} // namespace quorl
