#include "resident_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace quorl::bench {
namespace {

// A line of /proc/self/status in kilobytes ("VmRSS:   1234 kB"), as
// megabytes.
double statusMegabytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Sets the peak back to what is resident now, so the next peak read is of
// what ran since. Kernels that refuse leave the process's own peak, which
// then only grows from one report to the next.
void restartPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The display reporter the command line chose, with three counters added
// to every run it prints.
class WithMemory final : public benchmark::BenchmarkReporter {
public:
    explicit WithMemory(benchmark::BenchmarkReporter &shown) : m_shown(shown) {}

    bool ReportContext(const Context &context) override
    {
        const bool shown = m_shown.ReportContext(context);
        note("after setup");
        restartPeak();
        return shown;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        const double peak = peakResidentMegabytes();
        m_peak = std::max(m_peak, peak);
        std::vector<Run> withMemory = runs;
        for (Run &run : withMemory) {
            run.counters["peak_resident_mb"] = peak;
            run.counters["resident_mb"] = residentMegabytes();
            run.counters["resident_file_mb"] = residentFileMegabytes();
            run.counters["heap_mb"] = heapMegabytes();
        }
        m_shown.ReportRuns(withMemory);
        restartPeak();
    }

    void Finalize() override
    {
        m_shown.Finalize();
        m_peak = std::max(m_peak, peakResidentMegabytes());
        std::fprintf(stderr, "Peak resident over the whole run: %.1f MB\n", m_peak);
    }

private:
    void note(const char *when)
    {
        m_peak = std::max(m_peak, peakResidentMegabytes());
        std::fprintf(stderr, "Memory %s: resident %.1f MB (of files %.1f MB), peak resident %.1f MB, heap %.1f MB\n",
                     when, residentMegabytes(), residentFileMegabytes(), peakResidentMegabytes(), heapMegabytes());
    }

    benchmark::BenchmarkReporter &m_shown;
    double m_peak = 0;
};

} // namespace

double residentMegabytes()
{
    return statusMegabytes("VmRSS");
}

double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM");
}

double residentFileMegabytes()
{
    return statusMegabytes("RssFile");
}

double heapMegabytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

void runBenchmarks()
{
    WithMemory reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

int runBenchmarksMain(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    runBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorl::bench
