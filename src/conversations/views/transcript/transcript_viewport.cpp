#include "conversations/views/transcript/transcript_viewport.h"

#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"

#include <QScrollBar>

namespace quorl {

TranscriptViewport::TranscriptViewport(QObject *parent) : QObject(parent) {}

bool TranscriptViewport::isExpanded(const std::string &id) const
{
    const auto found = expandedActivity.find(id);
    return found != expandedActivity.end() ? found->second : searching;
}

void TranscriptViewport::setCanJumpToLatest(bool can)
{
    if (can == m_canJumpToLatest)
        return;
    m_canJumpToLatest = can;
    Q_EMIT canJumpToLatestChanged(can);
}

void TranscriptViewport::find()
{
    if (surface)
        surface->openFindBar();
}

void TranscriptViewport::forgetPlace()
{
    expandedActivity.clear();
    if (!surface)
        return;
    TranscriptTextView &text = surface->textView();
    QTextCursor start(text.document());
    text.setTextCursor(start);
    if (!followsTail)
        text.verticalScrollBar()->setValue(0);
}

void TranscriptViewport::jumpToLatest()
{
    if (!surface)
        return;
    TranscriptTextView &text = surface->textView();
    QTextCursor end(text.document());
    end.movePosition(QTextCursor::End);
    text.setTextCursor(end);
    text.pinnedToTail = true;
    text.scrollToTail();
    followsTail = true;
    setCanJumpToLatest(false);
}

} // namespace quorl
