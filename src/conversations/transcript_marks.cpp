#include "conversations/transcript_marks.h"

namespace quorl {

QString transcriptMarkKey(TranscriptMark mark)
{
    switch (mark) {
    case TranscriptMark::body:
        return QStringLiteral("QuorlTranscriptBody");
    case TranscriptMark::code:
        return QStringLiteral("QuorlTranscriptCode");
    case TranscriptMark::disclosure:
        return QStringLiteral("QuorlTranscriptDisclosure");
    case TranscriptMark::archive:
        return QStringLiteral("QuorlTranscriptArchive");
    case TranscriptMark::image:
        return QStringLiteral("QuorlTranscriptImage");
    }
    return {};
}

} // namespace quorl
