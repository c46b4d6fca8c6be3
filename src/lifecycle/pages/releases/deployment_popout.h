#pragma once

#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class ProjectStore;
class StoreSession;
class ThemedLabel;

// The side panel in which the person edits one deployment of the project:
// its deploy and smoke commands and the folder they run in, its place in
// the order, or its removal; and sees which release is live on it. Edits
// not yet saved survive reloads of the same deployment.
class DeploymentPopout final : public QWidget {
    Q_OBJECT
public:
    DeploymentPopout(std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot, QUuid deploymentID,
                     std::function<void()> close, QWidget *parent = nullptr);

    // A reloaded snapshot: shown values follow it, typed texts stay.
    void setSnapshot(ReleasesSnapshot snapshot);

    const DeploymentFields &fields() const { return m_fields; }
    QString title() const;
    // Null while the deployment is not in the snapshot.
    QLineEdit *deployField() const { return m_deploy; }
    QLineEdit *smokeField() const { return m_smoke; }
    QLineEdit *cwdField() const { return m_cwd; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *earlierButton() const { return m_earlier; }
    QPushButton *removeButton() const { return m_remove; }
    std::optional<QString> error() const { return m_errorText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Deployment *shown() const;
    void build();
    void refresh();
    void setError(std::optional<QString> error);
    void save();
    void moveEarlier();
    void remove();
    void write(std::function<void(StoreSession &)> change, bool closes);

    std::shared_ptr<ProjectStore> m_store;
    ReleasesSnapshot m_snapshot;
    QUuid m_deploymentID;
    std::function<void()> m_close;
    DeploymentFields m_fields;
    std::optional<QString> m_errorText;
    bool m_built = false;
    bool m_builtPresent = false;
    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_order = nullptr;
    ThemedLabel *m_live = nullptr;
    QLineEdit *m_deploy = nullptr;
    QLineEdit *m_smoke = nullptr;
    QLineEdit *m_cwd = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_earlier = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace quorl
