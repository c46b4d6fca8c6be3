#include "conversations/views/composer/pdf_loading.h"

#include "core/processes/background_work.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPdfDocument>
#include <QPointer>

namespace quorl {
namespace {

QCoro::Task<void> loading(QPointer<QObject> receiver, QByteArray bytes, int pagesLaidOut,
                          std::function<void(std::unique_ptr<QPdfDocument>)> arrived)
{
    auto loaded = std::make_shared<std::unique_ptr<QPdfDocument>>();
    auto job = runInBackground([loaded, bytes = std::move(bytes), pagesLaidOut] {
        auto document = std::make_unique<QPdfDocument>();
        // A child of the document, so it moves to the main thread with it.
        auto *buffer = new QBuffer(document.get());
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer);
        if (document->status() == QPdfDocument::Status::Ready && document->pageCount() <= pagesLaidOut)
            for (int page = 0; page < document->pageCount(); ++page)
                document->pagePointSize(page);
        // Only the thread an object lives in may give it away; the view
        // that takes the document lives in the main thread.
        document->moveToThread(QCoreApplication::instance()->thread());
        *loaded = std::move(document);
    });
    co_await std::move(job);
    // Taken out here, so that a document not handed over is deleted on the
    // main thread it now lives in.
    std::unique_ptr<QPdfDocument> document = std::move(*loaded);
    if (receiver)
        arrived(std::move(document));
}

} // namespace

void loadPdfInBackground(QObject &receiver, QByteArray bytes, int pagesLaidOut,
                         std::function<void(std::unique_ptr<QPdfDocument>)> arrived)
{
    [[maybe_unused]] auto running = loading(&receiver, std::move(bytes), pagesLaidOut, std::move(arrived));
}

} // namespace quorl
