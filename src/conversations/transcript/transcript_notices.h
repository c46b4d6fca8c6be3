#pragma once

namespace quorl {

class TranscriptRenderContext;
struct TranscriptEntry;

// The entries not drawn as message cards: an agent's questions with the
// person's answers, the interruption divider and the history notice.
void renderQuestions(TranscriptRenderContext &context, const TranscriptEntry &entry);
void renderInterruption(TranscriptRenderContext &context, const TranscriptEntry &entry);
void renderHistoryNotice(TranscriptRenderContext &context, const TranscriptEntry &entry);

} // namespace quorl
