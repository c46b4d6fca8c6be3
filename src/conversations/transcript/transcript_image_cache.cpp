#include "conversations/transcript/transcript_image_cache.h"

#include "core/processes/serial_executor.h"

#include <utility>

namespace quorl {

namespace {

constexpr const char *memoryLimitReached = "Image preview memory limit reached; reload to retry";

}

TranscriptImageCache::TranscriptImageCache(QObject *parent)
    : TranscriptImageCache(std::make_shared<SerialExecutor>(), parent)
{
}

TranscriptImageCache::TranscriptImageCache(std::shared_ptr<SerialExecutor> executor, QObject *parent)
    : QObject(parent), m_executor(std::move(executor)), m_pictures(new TranscriptPictures(this))
{
    m_pictures->arrived = [this] {
        ++m_version;
        if (changed)
            changed();
    };
}

TranscriptImageCache::~TranscriptImageCache() = default;

void TranscriptImageCache::configure(std::vector<std::filesystem::path> roots, std::int64_t revision)
{
    if (roots == m_roots && revision == m_revision)
        return;
    m_roots = std::move(roots);
    m_revision = revision;
    m_results.clear();
    m_waiting.clear();
    // A read under way finishes its file work, sees the new generation and
    // leaves nothing behind; the next read queues behind it on the executor.
    m_reading = false;
    m_bytes = 0;
    ++m_generation;
    ++m_version;
}

TranscriptImage TranscriptImageCache::image(const std::string &reference)
{
    if (const auto found = m_results.find(reference); found != m_results.end())
        return found->second;
    if (std::optional<QUrl> url = TranscriptImageReader::remoteURL(reference))
        return m_results.emplace(reference, TranscriptImage::remote(*url)).first->second;
    m_results.emplace(reference, TranscriptImage::loading());
    m_waiting.push_back(reference);
    readNext();
    return TranscriptImage::loading();
}

// Reads run one after another, so the budget is checked against everything
// finished before the next file is touched.
void TranscriptImageCache::readNext()
{
    while (!m_reading && !m_waiting.empty()) {
        std::string reference = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_bytes >= transcriptImageBudget) {
            finish(reference, TranscriptImage::unavailable(memoryLimitReached));
            continue;
        }
        m_reading = true;
        [[maybe_unused]] auto running = readInBackground(this, m_executor, m_generation, m_roots,
                                                         std::move(reference));
    }
}

QCoro::Task<void> TranscriptImageCache::readInBackground(QPointer<TranscriptImageCache> self,
                                                         std::shared_ptr<SerialExecutor> executor,
                                                         std::uint64_t generation,
                                                         std::vector<std::filesystem::path> roots,
                                                         std::string reference)
{
    // Started outside the co_await: the compiler destroys temporaries of an
    // awaited expression twice.
    QCoro::Task<TranscriptImage> reading = executor->run<TranscriptImage>(
        [reference, roots = std::move(roots)] { return TranscriptImageReader::read(reference, roots); });
    TranscriptImage result = co_await std::move(reading);
    if (!self || self->m_generation != generation)
        co_return;
    self->m_reading = false;
    if (result.state == TranscriptImage::State::available) {
        const qint64 size = result.attachment->data.size();
        if (self->m_bytes + size > transcriptImageBudget)
            result = TranscriptImage::unavailable(memoryLimitReached);
        else
            self->m_bytes += size;
    }
    self->finish(reference, std::move(result));
    self->readNext();
}

void TranscriptImageCache::finish(const std::string &reference, TranscriptImage result)
{
    m_results[reference] = std::move(result);
    ++m_version;
    if (changed)
        changed();
}

} // namespace quorl
