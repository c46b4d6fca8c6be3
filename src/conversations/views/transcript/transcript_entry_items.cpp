#include "conversations/views/transcript/transcript_entry_items.h"

#include "conversations/views/transcript/transcript_text_view.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorl {

PaintedItems transcriptEntryItems(const TranscriptTextView &view)
{
    PaintedItems items;
    items.count = [&view] { return int(view.records().size()); };
    items.key = [&view](int item) { return view.records()[std::size_t(item)].entry->id; };
    items.name = [&view](int item) {
        const TranscriptTextView::Record &record = view.records()[std::size_t(item)];
        // While an update rewrites the text the records may reach past it.
        const int end = view.document()->characterCount() - 1;
        QTextCursor text(view.document());
        text.setPosition(std::clamp(record.location, 0, end));
        text.setPosition(std::clamp(record.location + record.length, 0, end), QTextCursor::KeepAnchor);
        QString name = text.selectedText();
        name.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        name.replace(QChar::LineSeparator, QLatin1Char('\n'));
        // Pictures stand in the text as one replacement character each.
        name.remove(QChar::ObjectReplacementCharacter);
        return name.trimmed();
    };
    items.box = [&view](int item) -> std::optional<QRect> {
        const std::optional<QRectF> box = view.entryBox(view.records()[std::size_t(item)]);
        if (!box)
            return std::nullopt;
        return box->translated(-view.visibleRect().topLeft()).toAlignedRect();
    };
    items.itemAt = [&view](const QPoint &point) {
        const int character = view.characterAt(point);
        const std::vector<TranscriptTextView::Record> &records = view.records();
        const auto after = std::upper_bound(records.begin(), records.end(), character,
            [](int at, const TranscriptTextView::Record &record) { return at < record.location; });
        if (character < 0 || after == records.begin())
            return -1;
        const TranscriptTextView::Record &record = *std::prev(after);
        return character < record.location + record.length ? int(std::prev(after) - records.begin()) : -1;
    };
    return items;
}

} // namespace quorl
