#include "lifecycle/pages/git/git_path_text.h"

#include "core/text/visible_path.h"
#include "widgets/style/assistive_names.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quorl {
namespace {

QTextOption anywhere()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// No character a line holds is narrower than this, in pixels.
constexpr int narrowestCharacter = 2;

} // namespace

GitLinesText::GitLinesText(QString text, int lines, Qt::TextElideMode elide, ThemeColour colour, const QFont &font,
                           QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_lines(lines), m_elide(elide), m_colour(colour)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int GitLinesText::lineCount(const QString &text, int width) const
{
    QTextLayout layout(text, font());
    layout.setTextOption(anywhere());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString GitLinesText::bounded(int width) const
{
    // More characters than the lines hold even were each the narrowest.
    const qsizetype room = qsizetype(m_lines) * std::max(width, 1) / narrowestCharacter + 1;
    if (m_text.size() <= (m_elide == Qt::ElideMiddle ? 2 * room : room))
        return m_text;
    qsizetype start = room;
    if (m_text.at(start - 1).isHighSurrogate())
        --start;
    if (m_elide != Qt::ElideMiddle)
        return m_text.left(start);
    qsizetype end = m_text.size() - room;
    if (m_text.at(end).isLowSurrogate())
        ++end;
    return m_text.left(start) + m_text.mid(end);
}

const GitLinesText::Broken &GitLinesText::brokenAt(int width) const
{
    if (m_broken.width != width) {
        m_broken.shown = shown(width);
        m_broken.lines = lineCount(m_broken.shown, width);
        m_broken.width = width;
    }
    return m_broken;
}

void GitLinesText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_broken = Broken();
    QWidget::changeEvent(event);
}

QString GitLinesText::shown(int width) const
{
    if (width == m_broken.width)
        return m_broken.shown;
    const QString text = bounded(width);
    if (width <= 0 || (text.size() == m_text.size() && lineCount(text, width) <= m_lines))
        return text;
    // The lines hold somewhat less than their whole width once broken.
    const QFontMetrics metrics(font());
    for (int room = m_lines * width; room > 0; room -= metrics.averageCharWidth()) {
        const QString elided = metrics.elidedText(text, m_elide, room);
        if (lineCount(elided, width) <= m_lines)
            return elided;
    }
    return metrics.elidedText(text, m_elide, width);
}

QSize GitLinesText::sizeHint() const
{
    constexpr int widest = 400;
    const QFontMetrics metrics(font());
    const int advance = metrics.horizontalAdvance(m_text.left(widest / narrowestCharacter + 1));
    return {std::min(advance, widest), metrics.lineSpacing()};
}

QSize GitLinesText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 8, metrics.lineSpacing()};
}

int GitLinesText::heightForWidth(int width) const
{
    return QFontMetrics(font()).lineSpacing() * std::min(brokenAt(width).lines, m_lines);
}

void GitLinesText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour.in(palette()));
    painter.setFont(font());
    QTextLayout layout(brokenAt(width()).shown, font());
    layout.setTextOption(anywhere());
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, top));
        top += QFontMetrics(font()).lineSpacing();
    }
    layout.endLayout();
    // Level with the row's other controls when the row is taller.
    layout.draw(&painter, QPointF(0, std::max(0.0, (height() - top) / 2)));
}

GitPathText::GitPathText(QString path, ThemeColour colour, const QFont &font, QWidget *parent)
    : GitLinesText(visiblePath(path), 2, Qt::ElideMiddle, colour, font, parent), m_path(std::move(path))
{
    setAssistiveName(*this, m_path);
}

} // namespace quorl
