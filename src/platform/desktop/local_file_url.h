#pragma once

#include <QUrl>

#include <filesystem>

namespace quorl {

// An absolute local file's URL and back, by the bytes of its path: a name that is not
// UTF-8 is kept percent-encoded, where QUrl::fromLocalFile and toLocalFile
// go through text and put U+FFFD in place of those bytes, naming another
// file. A UTF-8 path gives the same URL as QUrl::fromLocalFile.
QUrl localFileURL(const std::filesystem::path &file);
std::filesystem::path localFilePath(const QUrl &file);

} // namespace quorl
