#pragma once

#include "conversations/composer/conversation_attachment.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace quorl {

// How large the transcript shows a picture: fitted into `box` and never
// larger than `ceiling` times the picture's preview size.
struct TranscriptPictureFit {
    QSizeF box;
    double ceiling = 1;

    // The shown size of a picture whose preview is `size`.
    QSizeF bounds(QSizeF size) const;
};

// One attachment's picture as the transcript shows it at the moment.
struct TranscriptPicture {
    enum class State { decoding, decoded, undecodable };

    State state = State::decoding;
    // Only for `decoded`: the picture at the pixels it is shown at, and the
    // size of its whole preview, which its shown size is worked out from.
    QImage image;
    QSize previewSize;
};

// The pictures of the attachments one transcript view shows, decoded on the
// shared pool at the size they are shown: a photo of 5,000 × 5,000 pixels
// takes over half a second to decode, which no render may wait for. Kept
// for the view's lifetime, by the attachment's name and bytes, so a changed
// attachment decodes again. Main thread only.
class TranscriptPictures : public QObject {
public:
    using QObject::QObject;

    // The picture now; one asked for the first time starts its decode and
    // answers `decoding`.
    TranscriptPicture picture(const ConversationAttachment &attachment, TranscriptPictureFit fit);
    // The screen's pixels per point, which pictures asked for from now on
    // are decoded for.
    void setPixelRatio(double ratio) { m_ratio = ratio; }

    // Run on the main thread after each finished decode.
    std::function<void()> arrived;

private:
    using Key = std::tuple<std::string, QByteArray, double, double, double, double>;

    std::map<Key, TranscriptPicture> m_pictures;
    double m_ratio = 1;
};

} // namespace quorl
