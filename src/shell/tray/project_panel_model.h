#pragma once

#include "app/model/observable_model.h"
#include "app/project_panel_state.h"
#include "core/notification_hub.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class ProjectStore;

// The rows of the floating project panel, kept fresh while it is shown:
// every 2 seconds and on every record change, one refresh at a time. A
// request that arrives during a refresh is dropped, not queued; the next
// tick picks the change up. Main thread only.
class ProjectPanelModel final : public ObservableModel {
    Q_OBJECT

public:
    // How many of a record's rows need the person; a failure counts as one.
    using NeedsYouCount = std::function<QCoro::Task<int>(std::shared_ptr<ProjectStore>)>;

    static constexpr Duration refreshInterval = std::chrono::seconds(2);

    // Without a count the record's "Needs you" rows are read.
    explicit ProjectPanelModel(AppModel &root, NeedsYouCount needsYou = {}, QObject *parent = nullptr);
    ~ProjectPanelModel() override;

    const ProjectPanelState &state() const { return m_state; }
    bool running() const { return m_timer.isActive(); }
    bool refreshing() const { return m_refreshing; }

    // Starting while running changes nothing; both refresh at once.
    void start();
    // A refresh in flight still completes and publishes.
    void stop();
    void refresh();
    // A waiting conversation comes forward; otherwise a waiting project
    // opens on Home, and the project's window comes forward.
    void open(const ProjectPanelState::Row &row);

private:
    void scheduleTick();
    // The waits hold only values and reach the model through `self` once
    // each ends, so a model gone meanwhile is never touched.
    static QCoro::Task<void> counts(QPointer<ProjectPanelModel> self, NeedsYouCount count,
                                    std::vector<std::shared_ptr<ProjectStore>> stores, std::vector<std::string> paths);
    void counted(const std::map<std::string, int> &inputs);

    AppModel &m_root;
    NeedsYouCount m_needsYou;
    ProjectPanelState m_state;
    TimerHandle m_timer;
    std::optional<NotificationHub::Subscription> m_recordChanges;
    bool m_refreshing = false;
};

} // namespace quorl
