#include "lifecycle/windows/epic/epic_performance_pane.h"

#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/performance_chart_view.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/windows/epic/epic_pane_parts.h"
#include "record/project_store.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

EpicPerformancePane::EpicPerformancePane(Clock &clock, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic, Reader read, QWidget *parent)
    : EpicReadPane(std::move(store), std::move(snapshot), std::move(epic), parent), m_clock(clock),
      m_read(std::move(read))
{
    if (!m_read)
        m_read
            = [](EpicEntry shown, std::shared_ptr<const WorkSnapshot> of, std::shared_ptr<ProjectStore> from,
                  Date now) { return PerformanceChart::epic(std::move(shown), std::move(of), std::move(from), now); };
    refresh();
}

EpicPerformancePane::~EpicPerformancePane() = default;

QString EpicPerformancePane::note(const EpicEntry &epic)
{
    if (!epic.live && epic.readyAt)
        return QStringLiteral("final \u00b7 its last 24 hours");
    return QStringLiteral("last 24 hours");
}

void EpicPerformancePane::read(std::int64_t generation)
{
    startDetached(
        runRead(QPointer<EpicPerformancePane>(this), generation, m_read, m_epic, m_snapshot, m_store, m_clock.now()));
}

QCoro::Task<void> EpicPerformancePane::runRead(QPointer<EpicPerformancePane> pane, std::int64_t generation, Reader read,
    EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date now)
{
    std::optional<PerformanceChart> chart;
    std::optional<std::string> failure;
    try {
        auto reading = read(std::move(epic), std::move(snapshot), std::move(store), now);
        chart = co_await std::move(reading);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!pane || !pane->mayWrite(generation))
        co_return;
    if (chart)
        pane->m_chart = std::move(chart);
    pane->endRead(std::move(failure));
}

void EpicPerformancePane::rebuild()
{
    delete m_header;
    m_header = new WorkPaneHeader(QStringLiteral("Performance"), note(m_epic), nullptr);
    m_layout->insertWidget(0, m_header);
    // The chart view keeps its fold switch and height across new charts.
    if (m_chart && m_view) {
        m_view->setChart(*m_chart);
        return;
    }
    delete m_body;
    m_view = nullptr;
    if (m_chart) {
        auto *scroll = new QScrollArea;
        passTabThrough(*scroll, QStringLiteral("Performance"));
        scroll->setObjectName(QStringLiteral("chartScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *content = new QWidget;
        auto *inset = new QVBoxLayout(content);
        inset->setContentsMargins(px(19.2), px(16.8), px(19.2), px(38.4));
        m_view = new PerformanceChartView(*m_chart);
        inset->addWidget(m_view);
        inset->addStretch(1);
        scroll->setWidget(content);
        m_body = scroll;
    } else if (error()) {
        m_body = new LifecycleRecordIssue(QString::fromStdString(*error()));
    } else {
        m_body = epicPaneSpinner();
    }
    m_layout->addWidget(m_body, 1);
}

} // namespace quorl
