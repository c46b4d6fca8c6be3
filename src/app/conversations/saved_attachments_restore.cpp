#include "app/conversations/saved_attachments_restore.h"

#include "app/conversations/attachment_lists.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "conversations/conversation_local_store.h"
#include "core/processes/background_work.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Each saved reference read once, with its attachment when its file loaded.
using ReadAttachments = std::vector<std::pair<StoredComposerAttachment, std::optional<ConversationAttachment>>>;

struct SplitAttachments {
    std::vector<ConversationAttachment> loaded;
    std::vector<StoredComposerAttachment> missing;
};

SplitAttachments splitByLoading(const std::vector<StoredComposerAttachment> &references, const ReadAttachments &read)
{
    SplitAttachments split;
    for (const StoredComposerAttachment &reference : references) {
        const auto found = std::find_if(read.begin(), read.end(),
                                        [&reference](const auto &each) { return each.first == reference; });
        if (found != read.end() && found->second)
            split.loaded.push_back(*found->second);
        else
            split.missing.push_back(reference);
    }
    return split;
}

// The runtime is reached only through its pointer once the files are read:
// its conversation may be gone by then.
QCoro::Task<void> readSavedAttachments(QPointer<ConversationRuntime> runtime, std::uint64_t restore,
                                       std::vector<StoredComposerAttachment> references, fs::path attachmentsDirectory)
{
    auto read = std::make_shared<ReadAttachments>();
    // A named task: g++ 12 destroys the temporaries of a co_await
    // expression twice when they capture the frame's values.
    std::function<void()> reading = [read, references, attachmentsDirectory] {
        for (const StoredComposerAttachment &reference : references) {
            try {
                read->emplace_back(reference, loadAttachment(reference, attachmentsDirectory));
            } catch (...) {
                read->emplace_back(reference, std::nullopt);
            }
        }
    };
    QCoro::Task<void> readInBackground = runInBackground(std::move(reading));
    co_await std::move(readInBackground);
    if (!runtime || runtime->savedAttachmentRestores != restore)
        co_return;
    // The saved file already lists every one of them.
    runtime->changingLocalState = true;
    for (const auto &[id, sent] : runtime->restoringSentAttachments) {
        SplitAttachments split = splitByLoading(sent, *read);
        if (!split.loaded.empty())
            runtime->sentAttachments[id] = std::move(split.loaded);
        if (!split.missing.empty())
            runtime->missingSentAttachments[id] = std::move(split.missing);
    }
    runtime->restoringSentAttachments.clear();
    if (!runtime->restoringDraftAttachments().empty()) {
        SplitAttachments split = splitByLoading(runtime->restoringDraftAttachments(), *read);
        runtime->setRestoringDraftAttachments({});
        runtime->setMissingDraftAttachments(appendingNew(std::move(split.missing), runtime->missingDraftAttachments()));
        runtime->setStagedAttachments(appendingNew(std::move(split.loaded), runtime->stagedAttachments()));
    }
    runtime->changingLocalState = false;
}

} // namespace

void restoreSavedAttachments(std::vector<StoredComposerAttachment> draft,
                             std::map<std::string, std::vector<StoredComposerAttachment>> sent,
                             const fs::path &attachmentsDirectory, ConversationRuntime &runtime)
{
    const std::uint64_t restore = ++runtime.savedAttachmentRestores;
    // A file saved with the draft and with a message, or with two messages,
    // is read once.
    std::vector<StoredComposerAttachment> references;
    const auto adding = [&references](const std::vector<StoredComposerAttachment> &attachments) {
        for (const StoredComposerAttachment &attachment : attachments)
            if (std::find(references.begin(), references.end(), attachment) == references.end())
                references.push_back(attachment);
    };
    adding(draft);
    for (const auto &[id, attachments] : sent)
        adding(attachments);
    runtime.setRestoringDraftAttachments(std::move(draft));
    runtime.restoringSentAttachments = std::move(sent);
    if (references.empty())
        return;
    startDetached(readSavedAttachments(QPointer<ConversationRuntime>(&runtime), restore, std::move(references),
                                       attachmentsDirectory));
}

} // namespace quorl
