#pragma once

#include "platform/document_opener.h"

#include <QUrl>

#include <vector>

namespace quorl::testing {

// A document window that only notes which files it was asked to open.
class RecordingDocuments final : public DocumentOpener {
public:
    void open(const QUrl &file) override { opened.push_back(file); }
    std::vector<QUrl> opened;
};

} // namespace quorl::testing
