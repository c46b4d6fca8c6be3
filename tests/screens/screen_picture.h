#pragma once

class QImage;
class QString;

namespace quorl::testing {

// Writes the picture to `path` as a PNG with the same pixels Qt's writer
// would store, made for speed: every run writes hundreds of screenshots,
// and Qt's writer lets the PNG library try every row filter on each row,
// the larger part of a run's time, where the flat colours of a screenshot
// pack almost as small unfiltered. Returns whether the file was written.
bool writeScreenPicture(const QString &path, const QImage &picture);

} // namespace quorl::testing
