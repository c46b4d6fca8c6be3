#pragma once

#include "conversations/transcript/code_colours.h"
#include "conversations/transcript/transcript_text_writer.h"
#include "platform/theme/quorl_theme.h"

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <map>
#include <tuple>

namespace quorl {

class TranscriptRenderer;

// What one rendering pass shares between its steps: the renderer's fields,
// the writer and the fonts made so far.
class TranscriptRenderContext {
public:
    TranscriptRenderContext(const TranscriptRenderer &renderer, TranscriptTextWriter &writer)
        : renderer(renderer), writer(writer)
    {
    }

    const TranscriptRenderer &renderer;
    TranscriptTextWriter &writer;

    QColor colour(const ThemeColour &colour) const;
    // The system colours code and warnings are drawn in.
    QColor systemColour(CodeColour colour) const;
    const QFont &font(double size, QFont::Weight weight = QFont::Normal, bool mono = false);

    // The paragraph style most text sits in: line spacing 3, paragraph
    // spacing 8 and both indents at `indent`.
    static QTextBlockFormat baseStyle(double indent);
    static QColor withAlpha(QColor colour, double alpha);
    static QTextCharFormat chars(const QFont &font, const QColor &colour);

    void append(const QString &text, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph);
    // One line feed in 16-point text, ending the paragraph.
    void newline(const QTextBlockFormat &paragraph, const QColor &colour);
    // The line feed that separates one entry from the next by `height`.
    void spacer(double height);

private:
    std::map<std::tuple<double, int, bool>, QFont> m_fonts;
};

} // namespace quorl
