#include "conversations/transcript/transcript_marks.h"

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

namespace {

// The value of a mark of type T; read in place, since a code block's value
// has no empty form to convert into.
template<typename T>
std::optional<T> markValue(const QTextFormat &format, TranscriptMark mark)
{
    const QVariant value = format.property(property(mark));
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return *static_cast<const T *>(value.constData());
}

} // namespace

std::optional<TranscriptCode> transcriptCode(const QTextFormat &format)
{
    return markValue<TranscriptCode>(format, TranscriptMark::code);
}

std::optional<TranscriptImageAttachment> transcriptImage(const QTextFormat &format)
{
    return markValue<TranscriptImageAttachment>(format, TranscriptMark::image);
}

} // namespace quorl
