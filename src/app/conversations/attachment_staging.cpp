#include "app/conversations/attachment_staging.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "platform/desktop/local_file_url.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace quorl {
namespace {

namespace fs = std::filesystem;

void add(ConversationRuntime &runtime, ConversationAttachment attachment)
{
    auto staged = runtime.stagedAttachments();
    staged.push_back(std::move(attachment));
    // The runtime saves its local state at once for a change of its staged
    // attachments.
    runtime.setStagedAttachments(std::move(staged));
}

QCoro::Task<void> stageInOrder(QPointer<ConversationRuntime> runtime, std::vector<AttachmentSource> sources)
{
    for (AttachmentSource &source : sources) {
        auto result = std::make_shared<std::optional<ConversationAttachment>>();
        std::optional<std::string> failure;
        // A named task: g++ 12 destroys the temporaries of a co_await
        // expression twice when they capture the frame's values.
        std::function<void()> making = [result, make = std::move(source.make)] { *result = make(); };
        QCoro::Task<void> made = runInBackground(std::move(making));
        try {
            co_await std::move(made);
        } catch (...) {
            failure = source.failureLead + errorDescription(std::current_exception());
        }
        if (!runtime)
            co_return;
        if (failure)
            runtime->setError(std::move(failure));
        else
            add(*runtime, std::move(**result));
    }
    if (runtime)
        runtime->setStagingAttachments(runtime->stagingAttachments() - 1);
}

std::optional<QImage> pastedImageOf(const QMimeData &content)
{
    if (!content.hasImage())
        return std::nullopt;
    QImage image = qvariant_cast<QImage>(content.imageData());
    if (image.isNull())
        return std::nullopt;
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw QuorlError("The pasted image could not be converted to PNG.");
    return bytes;
}

} // namespace

void stageInBackground(std::vector<AttachmentSource> sources, ConversationRuntime &runtime)
{
    runtime.setStagingAttachments(runtime.stagingAttachments() + 1);
    startDetached(stageInOrder(QPointer<ConversationRuntime>(&runtime), std::move(sources)));
}

void stageAttachments(AppModel &model, const std::vector<fs::path> &files, ConversationRuntime &runtime)
{
    const fs::path folder = model.attachmentsDirectory();
    std::vector<AttachmentSource> sources;
    for (const fs::path &file : files)
        sources.push_back({[file, folder] { return ConversationAttachment::read(file, folder); },
                           file.filename().string() + ": "});
    stageInBackground(std::move(sources), runtime);
}

bool pasteAttachments(AppModel &model, const QMimeData &content, ConversationRuntime &runtime)
{
    std::vector<fs::path> files;
    for (const QUrl &url : content.urls())
        if (url.isLocalFile())
            // By the bytes of its name: one that is not UTF-8 names no file as text.
            files.push_back(localFilePath(url));
    if (!files.empty()) {
        stageAttachments(model, files, runtime);
        return true;
    }
    // A screenshot of a large screen takes seconds to encode, and its copy
    // is written to disk: both off the main thread, as a file's reading is.
    const std::optional<QImage> image = pastedImageOf(content);
    if (!image)
        return false;
    stageInBackground({{[image = *image, folder = model.attachmentsDirectory()] {
                            return ConversationAttachment::stage("Pasted image.png", "image/png", pngOf(image), folder);
                        },
                        ""}},
                      runtime);
    return true;
}

} // namespace quorl
