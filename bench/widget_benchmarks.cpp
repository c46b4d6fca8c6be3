#include "widget_benchmarks.h"

#include "resident_memory.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace quorl {

WidgetBenchmarks::WidgetBenchmarks(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    m_refused = benchmark::ReportUnrecognizedArguments(argc, argv);
}

WidgetBenchmarks::~WidgetBenchmarks() = default;

int WidgetBenchmarks::run()
{
    bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace quorl
