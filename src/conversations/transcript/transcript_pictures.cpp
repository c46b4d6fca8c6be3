#include "conversations/transcript/transcript_pictures.h"

#include "conversations/composer/preview_decoding.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace quorl {

QSizeF TranscriptPictureFit::bounds(QSizeF size) const
{
    return size * std::min({box.width() / size.width(), box.height() / size.height(), ceiling});
}

TranscriptPicture TranscriptPictures::picture(const ConversationAttachment &attachment, TranscriptPictureFit fit)
{
    Key key{attachment.name, attachment.data, fit.box.width(), fit.box.height(), fit.ceiling, m_ratio};
    if (const auto found = m_pictures.find(key); found != m_pictures.end())
        return found->second;
    m_pictures.emplace(key, TranscriptPicture{});
    // The preview's size is learnt on the pool as the decode reads the
    // header, and read here only once the decode is over.
    auto previewSize = std::make_shared<QSize>();
    const double ratio = m_ratio;
    const auto decodedSize = [previewSize, fit, ratio](QSize size) {
        *previewSize = size;
        const QSizeF shown = fit.bounds(QSizeF(size)) * ratio;
        return QSize(std::min(size.width(), int(std::ceil(shown.width()))),
                     std::min(size.height(), int(std::ceil(shown.height()))));
    };
    QPointer<TranscriptPictures> self(this);
    decodePreviewInBackground(*this, attachment, decodedSize,
                              [self, key = std::move(key), previewSize](std::optional<QImage> image) {
                                  TranscriptPicture &picture = self->m_pictures[key];
                                  if (image && !image->isNull()) {
                                      picture.state = TranscriptPicture::State::decoded;
                                      picture.previewSize = previewSize->isValid() ? *previewSize : image->size();
                                      picture.image = std::move(*image);
                                  } else {
                                      picture.state = TranscriptPicture::State::undecodable;
                                  }
                                  if (self->arrived)
                                      self->arrived();
                              });
    return TranscriptPicture{};
}

} // namespace quorl
