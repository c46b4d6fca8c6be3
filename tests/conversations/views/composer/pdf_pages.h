#pragma once

#include <QByteArray>

namespace quorl::testing {

// A PDF of empty letter-size pages, all sharing one content stream: a long
// document made at once, where a PDF writer takes seconds per thousand pages.
QByteArray pdfOfPages(int pages);

} // namespace quorl::testing
