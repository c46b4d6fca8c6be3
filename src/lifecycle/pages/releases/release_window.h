#pragma once

#include "app/window_place.h"
#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class EngineHandle;
class ProjectStore;
class ReleaseAgentPane;
class ReleaseSettingsPane;
class WorkPopoutHead;
struct ConversationViewServices;

// One release of the open project, where the person shapes and drives it:
// its epics in merge order (moved earlier, taken out, added while it has
// not started), Start, Delete or Stop, and its agent, settings and
// performance panes. It draws the snapshot its opener keeps current and
// acts only through the project's engine.
class ReleaseWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double sidebarWidth = 320;

    struct Hooks {
        // The head's pop-out control; none leaves the control out.
        std::function<void()> popOut;
        std::function<void()> close;
        // The opener owns the section and hears every change of it.
        std::function<void(ReleaseSection)> sectionChanged;
        // Makes the project's trail in a window; may be empty.
        std::function<QWidget *(WindowPlace)> trail;
        const ConversationViewServices *conversations = nullptr;
    };

    ReleaseWindow(AppModel &model, std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot, QUuid releaseID,
                  ReleaseSection section, bool windowed, Hooks hooks, QWidget *parent = nullptr);
    ~ReleaseWindow() override;

    void setSnapshot(ReleasesSnapshot snapshot);
    void setSection(ReleaseSection section);
    ReleaseSection section() const { return m_section; }

    const ReleasesSnapshot::Entry *entry() const;
    std::optional<QString> error() const { return m_error; }
    bool working() const { return m_working; }
    WorkPopoutHead *head() const { return m_head; }
    QWidget *detail() const { return m_detail; }

    // The window's actions, as its controls run them.
    void mergeEarlier(const QUuid &epic, std::int64_t position);
    void takeOut(const QUuid &epic);
    void add(const QUuid &epic);
    void start();
    void remove();
    void stop();

private:
    using Operation = std::function<QCoro::Task<void>(EngineHandle)>;
    void act(Operation operation, std::function<void()> succeeded = {});
    void rebuild();
    void rebuildSidebar(const ReleasesSnapshot::Entry &entry);
    void fillSidebar(const ReleasesSnapshot::Entry &entry);
    void rebuildDetail(const ReleasesSnapshot::Entry &entry, bool sectionChanged);
    QWidget *navigation(const ReleasesSnapshot::Entry &entry);
    QWidget *epicList(const ReleasesSnapshot::Entry &entry);
    QWidget *callout(const ReleasesSnapshot::Entry &entry);

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    ReleasesSnapshot m_snapshot;
    QUuid m_releaseID;
    ReleaseSection m_section;
    bool m_windowed;
    Hooks m_hooks;
    std::optional<QString> m_error;
    bool m_working = false;
    bool m_present = false;
    bool m_built = false;
    QVBoxLayout *m_column;
    WorkPopoutHead *m_head = nullptr;
    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_sidebarColumn = nullptr;
    QWidget *m_detailHolder = nullptr;
    QWidget *m_detail = nullptr;
    std::optional<ReleaseSection> m_detailSection;
};

} // namespace quorl
