#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "platform/desktop/listening_sockets.h"
#include "workspace/environment_report.h"

namespace quorl {

QCoro::Task<std::vector<std::string>> LifecycleEngine::listeners(std::string ports) const
{
    const std::vector<std::int64_t> numbers = EnvironmentReport::portNumbers(ports);
    // A text without numbers was never looked at, which must not read as
    // "nothing listens".
    if (numbers.empty())
        throw QuorlError("\u201C" + ports + "\u201D names no port to look at.");
    const std::set<std::int64_t> wanted(numbers.begin(), numbers.end());
    auto found = std::make_shared<std::vector<ListeningSocket>>();
    std::function<void()> job = [found, wanted, proc = m_procRoot] { *found = listeningSockets(wanted, proc); };
    auto reading = runInBackground(std::move(job));
    co_await std::move(reading);
    std::vector<std::string> entries;
    for (const ListeningSocket &socket : *found)
        entries.push_back(socket.pid > 0 ? socket.command + " (" + std::to_string(socket.pid) + ") on "
                                               + std::to_string(socket.port)
                                         : "a process Quorl cannot see on " + std::to_string(socket.port));
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    co_return entries;
}

} // namespace quorl
