#include "lifecycle/views/work/performance_chart_view.h"
#include "screens/screen_catalog.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

class ChartBackdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

// A day from 06:00 UTC on 2 March 2026; the axis writes its times in the
// zone the harness runs in.
const Date chartMidnight = Date(std::chrono::milliseconds(1772409600000));
Date chartAt(int hour, int minute = 0)
{
    return chartMidnight + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

PerformanceRow chartRow(const std::string &name, std::vector<PerformanceSegment> segments, std::int64_t runs = 0,
                        std::int64_t repeats = 0, std::int64_t tokens = 0)
{
    PerformanceRow row;
    row.id = QUuid::createUuid();
    row.name = name;
    row.runs = runs;
    row.repeats = repeats;
    row.tokens = tokens;
    row.segments = std::move(segments);
    return row;
}

PerformanceChart epicChart(bool gates)
{
    using K = StretchKind;
    PerformanceChart chart;
    chart.from = chartAt(6);
    chart.to = chartAt(30);
    PerformanceRow lead = chartRow("Coordinator",
                                   {{K::working, chartAt(8), chartAt(8, 40)},
                                    {K::idle, chartAt(8, 40), chartAt(10)},
                                    {K::working, chartAt(10), chartAt(10, 20)},
                                    {K::quorlClosed, chartAt(13), chartAt(21)},
                                    {K::waitingForInput, chartAt(22), chartAt(23, 30)}},
                                   0, 0, 48200);
    lead.lead = true;
    chart.lead = lead;
    PerformanceRow form = chartRow("Sign-in form with email and a remembered device",
                                   {{K::working, chartAt(8, 10), chartAt(9, 30)},
                                    {K::waitingToTest, chartAt(9, 30), chartAt(9, 45)},
                                    {K::runningGate, chartAt(9, 45), chartAt(10, 5)},
                                    {K::working, chartAt(10, 5), chartAt(10, 50)},
                                    {K::heldByLimit, chartAt(11), chartAt(12)}},
                                   2, 1, 15300);
    PerformanceRow reset = chartRow("Password reset", {{K::backgroundTask, chartAt(9), chartAt(9, 50)},
                                                      {K::quorlClosed, chartAt(9, 50), chartAt(10, 40)},
                                                      {K::working, chartAt(22, 10), chartAt(23)}},
                                    1, 0, 640);
    PerformanceRow later = chartRow("Session expiry", {});
    later.notStarted = true;
    chart.groups = {{"Login \u00b7 phase 1", {form, reset}}, {"Login \u00b7 phase 2", {later}}};
    chart.queue = {{chartAt(6), 0, 0},      {chartAt(9, 30), 1, 0},  {chartAt(9, 45), 0, 1},
                   {chartAt(9, 50), 2, 1},  {chartAt(10, 5), 1, 1},  {chartAt(10, 20), 0, 0},
                   {chartAt(22, 40), 0, 1}, {chartAt(23), 0, 0}};
    if (gates)
        chart.gates = {{form.id, "Story gate \u00b7 Sign-in form with email and a remembered device", 2, 1200, 2400,
                        false},
                       {reset.id, "Story gate \u00b7 Password reset", 1, std::nullopt, 1260, true},
                       {QUuid::createUuid(), "Phase 1 gate", 1, 3900, 3900, false}};
    return chart;
}

QWidget *chartPage(QWidget *content)
{
    auto *page = new ChartBackdrop;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(content);
    column->addStretch();
    return page;
}

QWidget *storyRowPage()
{
    using K = StretchKind;
    const PerformanceRow row = chartRow("Password reset", {{K::working, chartAt(9), chartAt(10, 30)},
                                                          {K::waitingToTest, chartAt(10, 30), chartAt(10, 40)},
                                                          {K::runningGate, chartAt(10, 40), chartAt(11)},
                                                          {K::quorlClosed, chartAt(14), chartAt(16)},
                                                          {K::working, chartAt(20), chartAt(21)}});
    return chartPage(new PerformanceStoryRow(row, chartAt(6), chartAt(30)));
}

} // namespace

void addPerformanceChartScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("performance-chart");
    catalog.add({area, QStringLiteral("epic-wide"), {1200, 640},
                 [](ViewFixture &) { return chartPage(new PerformanceChartView(epicChart(true))); }});
    catalog.add({area, QStringLiteral("epic-narrow"), {560, 760},
                 [](ViewFixture &) { return chartPage(new PerformanceChartView(epicChart(true))); }});
    catalog.add({area, QStringLiteral("no-gate-runs-wide"), {1200, 560},
                 [](ViewFixture &) { return chartPage(new PerformanceChartView(epicChart(false))); }});
    catalog.add({area, QStringLiteral("no-gate-runs-narrow"), {560, 680},
                 [](ViewFixture &) { return chartPage(new PerformanceChartView(epicChart(false))); }});
    catalog.add({area, QStringLiteral("story-row-wide"), {1000, 120}, [](ViewFixture &) { return storyRowPage(); }});
    catalog.add({area, QStringLiteral("story-row-narrow"), {480, 120}, [](ViewFixture &) { return storyRowPage(); }});
}

} // namespace quorl::testing
