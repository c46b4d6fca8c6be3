#include "app/conversations/draft_attachments_restore.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "conversations/conversation_local_store.h"
#include "core/processes/background_work.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace quorl {
namespace {

namespace fs = std::filesystem;

struct RestoredDraftAttachments {
    std::vector<ConversationAttachment> loaded;
    std::vector<StoredComposerAttachment> missing;
};

// The runtime is reached only through its pointer once the files are read:
// its conversation may be gone by then.
QCoro::Task<void> readDraftAttachments(QPointer<ConversationRuntime> runtime, std::uint64_t restore,
                                       std::vector<StoredComposerAttachment> references, fs::path attachmentsDirectory)
{
    auto restored = std::make_shared<RestoredDraftAttachments>();
    // A named task: g++ 12 destroys the temporaries of a co_await
    // expression twice when they capture the frame's values.
    std::function<void()> reading = [restored, references, attachmentsDirectory] {
        for (const StoredComposerAttachment &reference : references) {
            try {
                restored->loaded.push_back(loadAttachment(reference, attachmentsDirectory));
            } catch (...) {
                restored->missing.push_back(reference);
            }
        }
    };
    QCoro::Task<void> read = runInBackground(std::move(reading));
    co_await std::move(read);
    if (!runtime)
        co_return;
    runtime->setStagingAttachments(runtime->stagingAttachments() - 1);
    if (runtime->draftAttachmentRestores != restore)
        co_return;
    runtime->restoringDraftAttachments.clear();
    std::vector<ConversationAttachment> staged = std::move(restored->loaded);
    for (const ConversationAttachment &later : runtime->stagedAttachments())
        staged.push_back(later);
    std::vector<StoredComposerAttachment> missing = std::move(restored->missing);
    for (const StoredComposerAttachment &later : runtime->missingDraftAttachments())
        missing.push_back(later);
    // The saved draft already lists every one of them.
    runtime->changingLocalState = true;
    runtime->setMissingDraftAttachments(std::move(missing));
    runtime->setStagedAttachments(std::move(staged));
    runtime->changingLocalState = false;
}

} // namespace

void restoreDraftAttachments(std::vector<StoredComposerAttachment> references, const fs::path &attachmentsDirectory,
                             ConversationRuntime &runtime)
{
    const std::uint64_t restore = ++runtime.draftAttachmentRestores;
    runtime.restoringDraftAttachments = references;
    if (references.empty())
        return;
    runtime.setStagingAttachments(runtime.stagingAttachments() + 1);
    startDetached(readDraftAttachments(QPointer<ConversationRuntime>(&runtime), restore, std::move(references),
                                       attachmentsDirectory));
}

} // namespace quorl
