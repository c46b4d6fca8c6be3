#include "lifecycle/views/bars/segment_look.h"

#include "platform/theme/colour_scheme.h"
#include "platform/theme/contrast.h"
#include "widgets/style/lifecycle_style.h"

#include <QPalette>

#include <algorithm>

namespace quorl {

namespace {

constexpr std::size_t segmentStates = std::size_t(SegmentState::failed) + 1;
constexpr ColourScheme segmentSchemes[] = {ColourScheme::light, ColourScheme::dark};

QColor segmentFillIn(SegmentState state, ColourScheme scheme)
{
    using namespace LifecycleStyle;
    switch (state) {
    // The green and the gold are fill colours too light for the white words
    // on them: they take the deeper form of their hue that the words read on.
    case SegmentState::done:
        return fillUnder(success.in(scheme), Qt::white, 4.5);
    case SegmentState::current:
        return fillUnder(segmentCurrent.in(scheme), Qt::white, 4.5);
    case SegmentState::running:
        return blueStrong.in(scheme);
    case SegmentState::next:
        return faded(blue.in(scheme), 0.45);
    case SegmentState::todo:
        return faded(mutedForeground.in(scheme), 0.16);
    case SegmentState::off:
        return faded(mutedForeground.in(scheme), 0.28);
    case SegmentState::failed:
        return red.in(scheme);
    }
    return {};
}

QColor segmentWordsIn(SegmentState state, bool now, ColourScheme scheme)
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
    return withContrast(words.in(scheme), laidOver(segmentFillIn(state, scheme), card.in(scheme)), 4.5);
}

// Every segment's fill and words, worked out once: finding the colours
// that hold their contrast takes longer than drawing a table's bars.
struct SegmentColours {
    QColor fills[2][segmentStates];
    // By whether the segment is the one the bar is at.
    QColor words[2][segmentStates][2];
};

const SegmentColours &segmentColours()
{
    static const SegmentColours colours = [] {
        SegmentColours worked;
        for (std::size_t scheme = 0; scheme < 2; ++scheme)
            for (std::size_t state = 0; state < segmentStates; ++state) {
                worked.fills[scheme][state] = segmentFillIn(SegmentState(state), segmentSchemes[scheme]);
                for (const bool now : {false, true})
                    worked.words[scheme][state][now]
                        = segmentWordsIn(SegmentState(state), now, segmentSchemes[scheme]);
            }
        return worked;
    }();
    return colours;
}

std::size_t segmentSchemeIndex(const QPalette &palette)
{
    return schemeOf(palette) == ColourScheme::dark ? 1 : 0;
}

} // namespace

QColor fill(SegmentState state, const QPalette &palette)
{
    return segmentColours().fills[segmentSchemeIndex(palette)][std::size_t(state)];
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
    return segmentColours().words[segmentSchemeIndex(palette)][std::size_t(state)][now];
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
