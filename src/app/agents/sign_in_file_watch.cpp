#include "app/agents/sign_in_file_watch.h"

namespace quorl {

SignInFileWatch::SignInFileWatch(std::filesystem::path url, Duration delay, std::function<void()> changed,
                                 FileWatching &watching, Clock &clock)
    : m_url(std::move(url)), m_delay(delay), m_changed(std::move(changed)), m_watching(watching), m_clock(clock)
{
}

void SignInFileWatch::arm()
{
    m_source.reset();
    auto handler = [self = std::weak_ptr<SignInFileWatch *>(m_self)](const FileEvents &events) {
        if (const auto watch = self.lock())
            (*watch)->handle(events);
    };
    m_source = m_watching.watch(m_url, FileWatching::Target::file, handler);
    m_watchingFile = bool(m_source);
    if (!m_source)
        m_source = m_watching.watch(m_url.parent_path(), FileWatching::Target::folder, handler);
}

void SignInFileWatch::handle(const FileEvents &events)
{
    if (!m_watchingFile || events.deleted || events.renamed)
        arm();
    schedule();
}

void SignInFileWatch::schedule()
{
    m_pending = m_clock.schedule(m_delay, [this] {
        TimerHandle finished = std::move(m_pending);
        m_changed();
    });
}

} // namespace quorl
