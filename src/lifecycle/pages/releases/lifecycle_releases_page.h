#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/releases/release_view_rules.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class DeploymentPopout;
class NewReleaseDialog;
class ReleasesBoard;
class ReleasesBoardModel;
class ReleaseWindow;
class SceneRegistry;
class SystemMotion;
class WorkPeek;
struct ConversationViewServices;

// The Releases section of a project window: the page bar with "New
// release", the search, the deployments note and the project manager's
// review, over the board of ready epics and releases. A release opens in a
// wide peek, a deployment in a narrow one, and the new-release dialog as a
// sheet; the page itself writes nothing.
class LifecycleReleasesPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr double searchWidth = 230.4;
    static const char *const workScene;

    struct Services {
        // Opens a release in its own window; null, or a registry without
        // the work windows, leaves the pop-out out.
        SceneRegistry *scenes = nullptr;
        const ConversationViewServices *conversations = nullptr;
        SystemMotion *motion = nullptr;
    };

    LifecycleReleasesPage(AppModel &model, Services services, QWidget *parent = nullptr);
    ~LifecycleReleasesPage() override;

    // The search rule: case and accents aside, the query as typed.
    bool matches(const std::string &text) const;
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }

    const std::optional<QUuid> &openRelease() const { return m_open; }
    ReleaseSection section() const { return m_section; }
    const std::optional<QUuid> &openDeployment() const { return m_deployment; }

    void openEntry(const QUuid &release, bool started);
    void showDeployment(const std::optional<QUuid> &deployment);
    void closeRelease();
    // Opens the new-release sheet, for a ready epic or none.
    void requestRelease(std::optional<QUuid> epic);
    void popOut(const QUuid &release);
    bool canPopOut() const;

    ReleasesBoardModel &board() const { return *m_board; }
    ReleaseWindow *releaseWindow() const;
    DeploymentPopout *deploymentPopout() const;
    NewReleaseDialog *dialog() const;
    WorkPeek &releasePeek() const { return *m_releasePeek; }
    WorkPeek &deploymentPeek() const { return *m_deploymentPeek; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepCurrent();
    void published();
    void rebuildContent();
    void rebuildLiveNote();
    void decidePeek();
    void dialogFinished(std::optional<QUuid> release);

    QPointer<AppModel> m_model;
    Services m_services;
    std::unique_ptr<ReleasesBoardModel> m_board;
    QString m_query;
    std::optional<QUuid> m_open;
    ReleaseSection m_section = ReleaseSection::agent;
    std::optional<QUuid> m_deployment;
    QHBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_liveNote = nullptr;
    int m_liveNoteIndex = 0;
    QVBoxLayout *m_content = nullptr;
    QPointer<ReleasesBoard> m_shownBoard;
    WorkPeek *m_releasePeek = nullptr;
    WorkPeek *m_deploymentPeek = nullptr;
    QPointer<ReleaseWindow> m_releaseWindow;
    std::optional<QUuid> m_windowFor;
    // What the content was last built for.
    LoadingDrawn m_drawn;
    // The board's count of new snapshots when each peek was last set.
    std::int64_t m_windowGeneration = -1;
    QPointer<DeploymentPopout> m_deploymentPopout;
    std::optional<QUuid> m_popoutFor;
    std::int64_t m_popoutGeneration = -1;
    QPointer<NewReleaseDialog> m_dialog;
};

} // namespace quorl
