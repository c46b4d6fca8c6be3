#include "widgets/tables/table_cells.h"

#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

constexpr int titleNoteSpacing = 2;
constexpr int tableSecondarySymbolSize = 11;
constexpr int tableSecondarySpacing = 6;
constexpr int tableTextWrapping = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;

// A wrapping label's height for its text at a width; none (-1) for no text.
int wrappedTextHeight(const QFontMetrics &metrics, const QString &text, int width)
{
    if (text.isEmpty())
        return -1;
    return metrics.boundingRect(QRect(0, 0, width, 2000), tableTextWrapping, text).height();
}

// A wrapping label's width for its text: its natural width, tried narrower
// while that keeps it to a few lines, and never less than its longest word.
int wrappedTextWidth(const QFontMetrics &metrics, const QString &text)
{
    if (text.isEmpty())
        return metrics.averageCharWidth();
    const int room = std::min(metrics.averageCharWidth() * 80, QWIDGETSIZE_MAX);
    QRect bounds = metrics.boundingRect(QRect(0, 0, room, 2000), tableTextWrapping, text);
    if (bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > room / 2)
        bounds = metrics.boundingRect(QRect(0, 0, room / 2, 2000), tableTextWrapping, text);
    if (bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > room / 4)
        bounds = metrics.boundingRect(QRect(0, 0, room / 4, 2000), tableTextWrapping, text);
    const int longestWord = metrics.boundingRect(QRect(0, 0, 0, 2000), tableTextWrapping, text).width();
    return std::max(bounds.width(), longestWord);
}

// Draws a text as a label of it draws, left aligned, centred on the height
// of `area`, in the colour given.
void drawTableText(QWidget &widget, QPainter &painter, const QRect &area, const QString &text, const QColor &colour,
                   int wrapping)
{
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, colour);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextExpandTabs
                    | wrapping | (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    widget.style()->drawItemText(&painter, area, flags, colours, widget.isEnabled(), text, QPalette::WindowText);
}

} // namespace

TableTitle::TableTitle(const QString &text, const std::optional<QString> &note, QFont::Weight weight, QWidget *parent)
    : QWidget(parent), m_text(text), m_titleFont(QuorlTheme::font(15.6, weight)), m_noteFont(QuorlTheme::font(11)),
      m_colour(LifecycleStyle::foreground)
{
    if (note && !note->isEmpty())
        m_note = *note;
    // What the labels would tell assistive technology.
    setAssistiveName(*this, text);
    if (m_note)
        setAssistiveDescription(*this, *m_note);
}

void TableTitle::setMuted(bool muted)
{
    setColour(muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground);
}

void TableTitle::setColour(ThemeColour colour)
{
    if (colour.light == m_colour.light && colour.dark == m_colour.dark)
        return;
    m_colour = colour;
    update();
}

QFontMetrics TableTitle::metrics(const QFont &font) const
{
    // What the font leaves open comes from the cell's, as it does in drawing.
    return QFontMetrics(font.resolve(this->font()), this);
}

const TableTitle::Wrapped &TableTitle::wrappedAt(int width) const
{
    if (m_wrapped[1].width == width)
        std::swap(m_wrapped[0], m_wrapped[1]);
    if (m_wrapped[0].width != width) {
        m_wrapped[1] = m_wrapped[0];
        m_wrapped[0] = {width, wrappedTextHeight(metrics(m_titleFont), m_text, width),
                        m_note ? wrappedTextHeight(metrics(m_noteFont), *m_note, width) : 0};
    }
    return m_wrapped[0];
}

int TableTitle::heightForWidth(int width) const
{
    const Wrapped &wrapped = wrappedAt(width);
    return wrapped.title + (m_note ? titleNoteSpacing + wrapped.note : 0);
}

QSize TableTitle::sizeHint() const
{
    // As wide as the wider text, at which both wrap.
    int width = wrappedTextWidth(metrics(m_titleFont), m_text);
    if (m_note)
        width = std::max(width, wrappedTextWidth(metrics(m_noteFont), *m_note));
    return {width, heightForWidth(width)};
}

void TableTitle::paintEvent(QPaintEvent *)
{
    const Wrapped &wrapped = wrappedAt(width());
    QPainter painter(this);
    painter.setFont(m_titleFont);
    drawTableText(*this, painter, QRect(0, 0, width(), wrapped.title), m_text,
                  m_colour.in(palette()),
                  Qt::TextWordWrap);
    if (!m_note)
        return;
    painter.setFont(m_noteFont);
    drawTableText(*this, painter, QRect(0, wrapped.title + titleNoteSpacing, width(), wrapped.note), *m_note,
                  LifecycleStyle::mutedForeground.in(palette()), Qt::TextWordWrap);
}

TableSecondary::TableSecondary(const QString &text, const std::optional<QString> &symbol, QWidget *parent)
    : QWidget(parent), m_text(text), m_symbol(symbol)
{
    setFont(QuorlTheme::font(14.4));
    // What a label would tell assistive technology.
    setAssistiveName(*this, text);
    // Never drawn narrower than its text, which a label would not allow.
    setMinimumSize(sizeHint());
}

QSize TableSecondary::textSize() const
{
    if (m_textSize && m_measuredFont == font())
        return *m_textSize;
    m_measuredFont = font();
    // A label of no text still takes a character's width and a line.
    const QFontMetrics metrics = fontMetrics();
    if (m_text.isEmpty())
        m_textSize = QSize(metrics.averageCharWidth(), metrics.height());
    else
        m_textSize = metrics
                         .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                                       m_text)
                         .size();
    return *m_textSize;
}

QSize TableSecondary::sizeHint() const
{
    const QSize text = textSize();
    if (!m_symbol)
        return text;
    return {tableSecondarySymbolSize + tableSecondarySpacing + text.width(), std::max(tableSecondarySymbolSize, text.height())};
}

void TableSecondary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = LifecycleStyle::mutedForeground.in(palette());
    QRect textArea = rect();
    if (m_symbol) {
        const QRectF symbolArea(0, (height() - tableSecondarySymbolSize) / 2, tableSecondarySymbolSize,
                                tableSecondarySymbolSize);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(symbolArea.center());
        painter.drawImage(QRectF(-symbolArea.width() / 2, -symbolArea.height() / 2, symbolArea.width(),
                                 symbolArea.height()),
                          drawSymbol(*m_symbol, tableSecondarySymbolSize, colour, devicePixelRatioF()));
        painter.restore();
        textArea.setLeft(tableSecondarySymbolSize + tableSecondarySpacing);
    }
    drawTableText(*this, painter, textArea, m_text, colour, 0);
}

} // namespace quorl
