#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What one image reference of a transcript stands for at the moment.
struct TranscriptImage {
    enum class State { available, unavailable, remote, loading };

    State state = State::loading;
    // Only for `available`: the file read, its bytes included.
    std::optional<ConversationAttachment> attachment;
    // Only for `unavailable`: the sentence shown in the image's place.
    std::string reason;
    // Only for `remote`: the web address, which is never fetched.
    QUrl url;

    static TranscriptImage available(ConversationAttachment attachment);
    static TranscriptImage unavailable(std::string reason);
    static TranscriptImage remote(QUrl url);
    static TranscriptImage loading();

    bool operator==(const TranscriptImage &) const = default;
};

inline constexpr qint64 transcriptImageFileLimit = 33'554'432;
inline constexpr qint64 transcriptImageBudget = 67'108'864;

namespace TranscriptImageReader {

// The reference resolved against the folders images may come from, the
// first one also standing for relative paths. Reads the file system on the
// calling thread; never answers `loading` and never throws.
TranscriptImage read(const std::string &reference, const std::vector<std::filesystem::path> &roots);

// A web address that is shown as a link and never read.
std::optional<QUrl> remoteURL(const std::string &reference);

} // namespace TranscriptImageReader

} // namespace quorl
