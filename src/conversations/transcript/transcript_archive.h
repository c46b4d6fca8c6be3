#pragma once

#include <QLocale>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct ConversationAttachment;

// Content moved out of the agent's context into a file it can be restored
// from, as the pruning mark at the start of a text states it.
struct TranscriptArchive {
    std::string kind;
    std::string path;
    std::int64_t sizeBytes = 0;
    std::int64_t estimatedTokens = 0;

    bool operator==(const TranscriptArchive &) const = default;

    // The mark the text begins with; none for ordinary text or a mark whose
    // numbers do not read.
    static std::optional<TranscriptArchive> parse(std::string_view text);

    // The one-line notice: what was pruned, its size and the tokens saved.
    std::string summary(const QLocale &locale = QLocale()) const;

    // The archived file or folder, when it exists and lies, symbolic links
    // resolved, inside one of the folders archives are written to (the
    // application's state directory, a Claude configuration folder in use).
    // A mark is text anyone in the conversation can write, so a path
    // elsewhere is never revealed or read.
    std::optional<QUrl> revealURL(const std::vector<std::filesystem::path> &archiveRoots) const;

    // The archived payload for an inline preview, read on the calling
    // thread. Throws QuorlError with the sentence of the check that failed,
    // or the file system's own error.
    ConversationAttachment previewAttachment(const std::vector<std::filesystem::path> &archiveRoots) const;
};

} // namespace quorl
