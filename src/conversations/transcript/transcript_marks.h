#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "conversations/transcript/transcript_code.h"

#include <QMetaType>
#include <QString>
#include <QTextFormat>

#include <optional>

namespace quorl {

// The marks by which a rendered transcript carries what the view acts on,
// as user properties of its character formats. Each has a stable key text,
// the name tools and copies know it by.
enum class TranscriptMark {
    body = QTextFormat::UserProperty + 0x5100, // true on an entry's own content
    code,                                      // a TranscriptCode on all of one code block
    disclosure,                                // the entry id on a foldable entry's header line
    archive,                                   // the archive path on an archive notice's link
    image,                                     // a TranscriptImageAttachment on a shown image
};

inline int property(TranscriptMark mark)
{
    return int(mark);
}

// "QuorlTranscriptBody", "QuorlTranscriptCode", "QuorlTranscriptDisclosure",
// "QuorlTranscriptArchive" or "QuorlTranscriptImage".
QString transcriptMarkKey(TranscriptMark mark);

// The in-text actions; they never leave the transcript view, which is why
// the scheme is not registered with the desktop.
namespace TranscriptAction {
inline constexpr const char *disclosure = "quorl-transcript-action:disclosure";
inline constexpr const char *image = "quorl-transcript-action:image";
inline constexpr const char *archive = "quorl-transcript-action:archive";
} // namespace TranscriptAction

// The attachment a click on a shown image or its caption opens.
struct TranscriptImageAttachment {
    ConversationAttachment attachment;

    bool operator==(const TranscriptImageAttachment &) const = default;
};

// The code block a character belongs to, when it is one.
std::optional<TranscriptCode> transcriptCode(const QTextFormat &format);
// The attachment a click on a character opens, when there is one.
std::optional<TranscriptImageAttachment> transcriptImage(const QTextFormat &format);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::TranscriptImageAttachment)
Q_DECLARE_METATYPE(quorl::TranscriptCode)
