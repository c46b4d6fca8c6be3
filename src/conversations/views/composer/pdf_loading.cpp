#include "conversations/views/composer/pdf_loading.h"

#include "core/processes/background_work.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfDocument>

namespace quorl {

void loadPdfInBackground(QObject &receiver, QByteArray bytes, int pagesLaidOut,
                         std::function<void(std::unique_ptr<QPdfDocument>)> arrived)
{
    deliverFromBackground<std::unique_ptr<QPdfDocument>>(
        receiver,
        [bytes = std::move(bytes), pagesLaidOut] {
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
            // that takes the document lives in the main thread, where a
            // document not handed over is deleted too.
            document->moveToThread(QCoreApplication::instance()->thread());
            return document;
        },
        std::move(arrived));
}

} // namespace quorl
