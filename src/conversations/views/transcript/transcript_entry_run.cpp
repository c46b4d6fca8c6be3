#include "conversations/views/transcript/transcript_entry_run.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quorl {
namespace {

// Takes out the text an entry rendered from `start` to `lead`, only for
// its last paragraph to go before the next entry's first (which takes its
// margins from it), and the line feed after that paragraph, so that the
// text reads as it would in one pass over every entry. The paragraph that
// now leads keeps its own look.
void cutLeadIn(QTextDocument &document, int start, int lead)
{
    if (lead <= start)
        return;
    const int end = document.characterAt(lead) == QChar::ParagraphSeparator ? lead + 1 : lead;
    const QTextBlock first = document.findBlock(end);
    const QTextBlockFormat format = first.blockFormat();
    const QTextCharFormat chars = first.charFormat();
    QTextCursor cut(&document);
    cut.setPosition(start);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.setBlockFormat(format);
    cut.setBlockCharFormat(chars);
}

} // namespace

std::vector<int> renderEntryRun(QTextDocument &into, std::size_t count,
                                const std::function<const TranscriptEntry &(std::size_t)> &entryAt,
                                const TranscriptEntry *before,
                                const std::function<void(QTextDocument &, const TranscriptEntry &)> &render,
                                const std::function<bool()> &enough)
{
    const int start = into.characterCount() - 1;
    if (before && count > 0)
        render(into, *before);
    const int lead = into.characterCount() - 1;
    std::vector<int> lengths;
    lengths.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const int length = into.characterCount();
        render(into, entryAt(index));
        lengths.push_back(into.characterCount() - length);
        if (enough && enough())
            break;
    }
    if (lead > start) {
        const int length = into.characterCount();
        cutLeadIn(into, start == 0 ? 0 : start + 1, lead);
        lengths.front() -= length - into.characterCount() - (lead - start);
    }
    return lengths;
}

} // namespace quorl
