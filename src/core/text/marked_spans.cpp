#include "core/text/marked_spans.h"

#include <map>

namespace quorl {

std::vector<MarkedSpan> markedSpans(const QString &text, const QRegularExpression &opening,
                                    const QRegularExpression &closing)
{
    struct Closings {
        std::vector<MarkedSpan> found;
        std::size_t next = 0;
    };
    std::map<QString, Closings> closings;
    for (auto found = closing.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        closings[match.captured(1)].found.push_back({match.capturedStart(), match.capturedLength()});
    }
    std::vector<MarkedSpan> spans;
    qsizetype from = 0;
    for (auto found = opening.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        if (match.capturedStart() < from)
            continue;
        const auto named = closings.find(match.captured(1));
        if (named == closings.end())
            continue;
        // Openings come in order, so a closing before one is before every
        // later one too.
        Closings &candidates = named->second;
        while (candidates.next < candidates.found.size()
               && candidates.found[candidates.next].start < match.capturedEnd())
            ++candidates.next;
        if (candidates.next == candidates.found.size())
            continue;
        const MarkedSpan &end = candidates.found[candidates.next];
        spans.push_back({match.capturedStart(), end.start + end.length - match.capturedStart()});
        from = end.start + end.length;
    }
    return spans;
}

} // namespace quorl
