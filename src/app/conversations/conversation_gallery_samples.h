#pragma once

#include "conversations/conversation_gallery_state.h"
#include "core/processes/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace quorl {

class ConversationGalleryModel;

// Empties the sample conversation and puts the state's still content in it.
void stageGallerySample(ConversationGalleryModel &gallery, ConversationGalleryState state);

// Whether the state's sample moves on by itself after it was staged.
bool gallerySampleMoves(ConversationGalleryState state);

// Plays the moving part of a state's sample until it has run its course or
// `stop` is cancelled.
QCoro::Task<void> playGallerySample(QPointer<ConversationGalleryModel> gallery, ConversationGalleryState state,
                                    CancellationToken stop);

} // namespace quorl
