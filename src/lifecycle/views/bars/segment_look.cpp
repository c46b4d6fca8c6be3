#include "lifecycle/views/bars/segment_look.h"

#include "platform/theme/contrast.h"
#include "widgets/style/lifecycle_style.h"

#include <QPalette>

#include <algorithm>

namespace quorl {

QColor fill(SegmentState state, const QPalette &palette)
{
    using namespace LifecycleStyle;
    switch (state) {
    // The green and the gold are fill colours too light for the white words
    // on them: they take the deeper form of their hue that the words read on.
    case SegmentState::done:
        return fillUnder(success.in(palette), Qt::white, 4.5);
    case SegmentState::current:
        return fillUnder(segmentCurrent.in(palette), Qt::white, 4.5);
    case SegmentState::running:
        return blueStrong.in(palette);
    case SegmentState::next:
        return faded(blue.in(palette), 0.45);
    case SegmentState::todo:
        return faded(mutedForeground.in(palette), 0.16);
    case SegmentState::off:
        return faded(mutedForeground.in(palette), 0.28);
    case SegmentState::failed:
        return red.in(palette);
    }
    return {};
}

QFont SegmentLabel::font() const
{
    QFont font = QuorlTheme::font(9.5, now && state != SegmentState::next ? QFont::Bold : QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.475);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

QColor SegmentLabel::colour(const QPalette &palette) const
{
    using namespace LifecycleStyle;
    switch (state) {
    case SegmentState::done:
    case SegmentState::current:
    case SegmentState::running:
    case SegmentState::failed:
        return Qt::white;
    case SegmentState::next:
    case SegmentState::todo:
    case SegmentState::off:
        break;
    }
    // The faint fills lie over the card: the words take the form of their
    // grey that reads there.
    const ThemeColour words = state == SegmentState::next || now ? foreground : mutedForeground;
    return withContrast(words.in(palette), laidOver(fill(state, palette), card.in(palette)), 4.5);
}

QPainterPath segmentShape(const QRectF &bounds, bool first, bool last)
{
    const double radius = std::min(bounds.height(), bounds.width()) / 2;
    const double left = first ? radius : 0;
    const double right = last ? radius : 0;
    QPainterPath path;
    path.moveTo(bounds.left() + left, bounds.top());
    path.lineTo(bounds.right() - right, bounds.top());
    if (right > 0)
        path.arcTo(QRectF(bounds.right() - 2 * right, bounds.top(), 2 * right, 2 * right), 90, -90);
    path.lineTo(bounds.right(), bounds.bottom() - right);
    if (right > 0)
        path.arcTo(QRectF(bounds.right() - 2 * right, bounds.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    path.lineTo(bounds.left() + left, bounds.bottom());
    if (left > 0)
        path.arcTo(QRectF(bounds.left(), bounds.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    path.lineTo(bounds.left(), bounds.top() + left);
    if (left > 0)
        path.arcTo(QRectF(bounds.left(), bounds.top(), 2 * left, 2 * left), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace quorl
