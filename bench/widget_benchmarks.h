#pragma once

#include <chrono>
#include <memory>

class QApplication;

namespace quorl {

// What a benchmark of widgets runs in: the application object (offscreen
// unless QT_QPA_PLATFORM names another platform) and the benchmark
// library's own arguments taken from the command line.
class WidgetBenchmarks {
public:
    WidgetBenchmarks(int &argc, char **argv);
    ~WidgetBenchmarks();

    // The command line held an argument the benchmark library does not know.
    bool refused() const { return m_refused; }
    // Runs what was registered; the program's exit status.
    int run();

private:
    std::unique_ptr<QApplication> m_application;
    bool m_refused = false;
};

double millisecondsSince(std::chrono::steady_clock::time_point start);

} // namespace quorl
