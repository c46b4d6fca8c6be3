#pragma once

#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"

namespace quorl::testing {

// Openers for scenes that are only drawn: nothing is opened or shown in the
// file manager.
class NoDocuments final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

class NoReveal final : public FileReveal {
public:
    void reveal(const QUrl &) override {}
};

} // namespace quorl::testing
