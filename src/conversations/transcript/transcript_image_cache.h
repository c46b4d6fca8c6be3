#pragma once

#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_pictures.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class SerialExecutor;

// The images of one transcript view, read lazily, one file at a time off the
// main thread, within one memory budget per configuration. Main thread only.
class TranscriptImageCache : public QObject {
public:
    explicit TranscriptImageCache(QObject *parent = nullptr);
    // Reads on the given executor, which the reads under way keep alive.
    explicit TranscriptImageCache(std::shared_ptr<SerialExecutor> executor, QObject *parent = nullptr);
    ~TranscriptImageCache() override;

    // New roots or a new revision drop every result and pending read; the
    // same pair keeps them. `changed` is not run for a reset.
    void configure(std::vector<std::filesystem::path> roots, std::int64_t revision);
    // The reference's state now; a reference met for the first time is
    // queued for reading and answers `loading`.
    TranscriptImage image(const std::string &reference);
    // The decoded pictures of the images shown, which outlast a reset: they
    // are known by their bytes. Each arrival counts as a finished read.
    TranscriptPictures &pictures() { return *m_pictures; }

    // Raised by every reset and every finished read.
    std::uint64_t version() const { return m_version; }
    std::uint64_t generation() const { return m_generation; }
    // The bytes held by available results since the last reset.
    qint64 bytes() const { return m_bytes; }
    const std::vector<std::filesystem::path> &roots() const { return m_roots; }
    std::int64_t revision() const { return m_revision; }

    // Run after each finished read, on the main thread.
    std::function<void()> changed;

private:
    void readNext();
    // The read holds only values and reaches the cache through `self` once
    // it ends: the transcript view, and its cache with it, may close first.
    static QCoro::Task<void> readInBackground(QPointer<TranscriptImageCache> self,
                                              std::shared_ptr<SerialExecutor> executor, std::uint64_t generation,
                                              std::vector<std::filesystem::path> roots, std::string reference);
    void finish(const std::string &reference, TranscriptImage result);

    std::vector<std::filesystem::path> m_roots;
    std::int64_t m_revision = 0;
    std::map<std::string, TranscriptImage> m_results;
    // References waiting for their read, in the order they were asked for.
    std::deque<std::string> m_waiting;
    bool m_reading = false;
    qint64 m_bytes = 0;
    std::uint64_t m_generation = 0;
    std::uint64_t m_version = 0;
    // Shared with the reads under way, which may outlive the cache.
    std::shared_ptr<SerialExecutor> m_executor;
    TranscriptPictures *m_pictures;
};

} // namespace quorl
