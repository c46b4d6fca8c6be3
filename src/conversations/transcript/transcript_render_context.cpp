#include "conversations/transcript/transcript_render_context.h"

#include "conversations/transcript/transcript_renderer.h"

namespace quorl {

QColor TranscriptRenderContext::colour(const ThemeColour &colour) const
{
    return colour.in(renderer.scheme());
}

QColor TranscriptRenderContext::systemColour(CodeColour colour) const
{
    const bool dark = renderer.scheme() == ColourScheme::dark;
    switch (colour) {
    case CodeColour::green:
        return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x1f, 0x8a, 0x3b);
    case CodeColour::red:
        return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x2c, 0x22);
    case CodeColour::purple:
        return dark ? QColor(0xbf, 0x5a, 0xf2) : QColor(0x8e, 0x3c, 0xc0);
    case CodeColour::orange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc2, 0x5e, 0x00);
    case CodeColour::secondaryLabel:
        return dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
    }
    return {};
}

const QFont &TranscriptRenderContext::font(double size, QFont::Weight weight, bool mono)
{
    const auto key = std::make_tuple(size, int(weight), mono);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end())
        found = m_fonts.emplace(key, QuorlTheme::font(size, weight, mono)).first;
    return found->second;
}

QTextBlockFormat TranscriptRenderContext::baseStyle(double indent)
{
    QTextBlockFormat format;
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    format.setBottomMargin(8);
    format.setLeftMargin(indent);
    format.setTextIndent(0);
    return format;
}

QColor TranscriptRenderContext::withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QTextCharFormat TranscriptRenderContext::chars(const QFont &font, const QColor &colour)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

void TranscriptRenderContext::append(const QString &text, const QFont &font, const QColor &colour,
                                     const QTextBlockFormat &paragraph)
{
    writer.append(text, chars(font, colour), paragraph);
}

void TranscriptRenderContext::newline(const QTextBlockFormat &paragraph, const QColor &colour)
{
    append(QStringLiteral("\n"), font(16), colour, paragraph);
}

void TranscriptRenderContext::spacer(double height)
{
    // Qt lays out no line for an empty block before a table, so the
    // separation is the block's margin and its line takes no height.
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setTopMargin(height);
    append(QStringLiteral("\n"), font(1), Qt::transparent, format);
}

} // namespace quorl
