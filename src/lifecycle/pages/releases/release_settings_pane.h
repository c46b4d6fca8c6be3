#pragma once

#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;

namespace quorl {

class ProjectStore;
class StoreSession;

// A release's settings: kind, version, the deployments it goes to, when it
// deploys, where it starts and its branch. Kind, deployments and deploy
// rule are written at once through the store until the release starts;
// the pane shows the rebuilt entry its window hands it afterwards.
class ReleaseSettingsPane final : public QWidget {
    Q_OBJECT
public:
    ReleaseSettingsPane(std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot, ReleasesSnapshot::Entry entry,
                        QWidget *parent = nullptr);

    void setSnapshot(ReleasesSnapshot snapshot, ReleasesSnapshot::Entry entry);

    void chooseKind(ReleaseKind kind);
    void chooseDeploys(ReleaseDeploys deploys);
    void turnDeployment(const QUuid &deployment, bool on);

    std::optional<QString> error() const { return m_error; }
    // The checkbox of a deployment, or null.
    QCheckBox *deploymentBox(const QUuid &deployment) const;

private:
    void build();
    // Draws the settings anew; the scrolled blocks they are made of.
    QWidget *buildSettings();
    void run(std::function<void(StoreSession &)> change, std::function<void(bool)> ended = {});
    void showError();

    std::shared_ptr<ProjectStore> m_store;
    ReleasesSnapshot m_snapshot;
    ReleasesSnapshot::Entry m_entry;
    PendingDeployments m_pending;
    std::optional<QString> m_error;
    QLabel *m_errorLine = nullptr;
};

} // namespace quorl
