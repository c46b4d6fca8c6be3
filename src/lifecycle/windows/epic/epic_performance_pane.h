#pragma once

#include "lifecycle/engine/snapshot/performance_chart.h"
#include "lifecycle/windows/epic/epic_read_pane.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class Clock;
class PerformanceChartView;

// The epic's performance chart over its last 24 hours, read again for every
// snapshot.
class EpicPerformancePane final : public EpicReadPane {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<PerformanceChart>(
        EpicEntry, std::shared_ptr<const WorkSnapshot>, std::shared_ptr<ProjectStore>, Date)>;

    // The chart is read up to the clock's time when each read starts; `read`
    // defaults to the record's own chart read.
    EpicPerformancePane(Clock &clock, std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot,
        EpicEntry epic, Reader read = {}, QWidget *parent = nullptr);
    ~EpicPerformancePane() override;

    // The header's note: a ready epic that is no longer live reads "final".
    static QString note(const EpicEntry &epic);

    const std::optional<PerformanceChart> &chart() const { return m_chart; }
    // Null unless a chart is shown.
    PerformanceChartView *chartView() const { return m_view; }

protected:
    void rebuild() override;
    void read(std::int64_t generation) override;

private:
    static QCoro::Task<void> runRead(QPointer<EpicPerformancePane> pane, std::int64_t generation, Reader read,
        EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now);

    Clock &m_clock;
    Reader m_read;
    std::optional<PerformanceChart> m_chart;
    PerformanceChartView *m_view = nullptr;
};

} // namespace quorl
