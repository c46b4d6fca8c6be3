#pragma once

#include "lifecycle/engine/snapshot/performance_chart.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace quorl {

class Clock;
class PerformanceChartView;
class ProjectStore;
class WorkPaneHeader;

// The epic's performance chart over its last 24 hours. Like the plan pane
// it reads again for every snapshot value it is handed, keeps what is on
// screen until a read ends, and lets only the newest snapshot's read
// replace it.
class EpicPerformancePane final : public QWidget {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<PerformanceChart>(EpicEntry, WorkSnapshot, std::shared_ptr<ProjectStore>,
                                                               Date)>;

    // The chart is read up to the clock's time when each read starts; `read`
    // defaults to the record's own chart read.
    EpicPerformancePane(Clock &clock, std::shared_ptr<ProjectStore> store, WorkSnapshot snapshot, EpicEntry epic,
                        Reader read = {}, QWidget *parent = nullptr);
    ~EpicPerformancePane() override;

    void setSnapshot(WorkSnapshot snapshot, EpicEntry epic);

    // The header's note: a ready epic that is no longer live reads "final".
    static QString note(const EpicEntry &epic);

    const std::optional<PerformanceChart> &chart() const { return m_chart; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    WorkPaneHeader *header() const { return m_header; }
    // Null unless a chart is shown.
    PerformanceChartView *chartView() const { return m_view; }

Q_SIGNALS:
    void readEnded();

private:
    static QCoro::Task<void> runRead(QPointer<EpicPerformancePane> pane, std::int64_t generation, Reader read,
                                     EpicEntry epic, WorkSnapshot snapshot, std::shared_ptr<ProjectStore> store,
                                     Date now);
    void startRead();
    void rebuild();

    Clock &m_clock;
    std::shared_ptr<ProjectStore> m_store;
    WorkSnapshot m_snapshot;
    EpicEntry m_epic;
    Reader m_read;
    std::optional<PerformanceChart> m_chart;
    std::optional<std::string> m_error;
    bool m_loading = false;
    std::int64_t m_generation = 0;

    QVBoxLayout *m_layout;
    WorkPaneHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    PerformanceChartView *m_view = nullptr;
};

} // namespace quorl
