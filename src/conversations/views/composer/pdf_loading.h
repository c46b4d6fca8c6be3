#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QObject;
class QPdfDocument;

namespace quorl {

// Parses the bytes of a PDF on the shared pool and hands the document,
// loaded or not, to `arrived` on the main thread, which then owns it, unless
// `receiver` went meanwhile. A document of at most `pagesLaidOut` pages has
// the size of every page read there too: a view's first layout asks each
// page's size, which the parser reads from the file the first time only, and
// with a long PDF that first reading held the window longer than the parse.
// `arrived` reaches nothing but `receiver` and what it owns.
void loadPdfInBackground(QObject &receiver, QByteArray bytes, int pagesLaidOut,
                         std::function<void(std::unique_ptr<QPdfDocument>)> arrived);

} // namespace quorl
