#include "lifecycle/pages/git/git_path_text.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quorl {
namespace {

constexpr int maximumLines = 2;

QTextOption anywhere()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

QString visiblePath(const QString &path)
{
    QString visible = path;
    for (QChar &character : visible) {
        const char16_t code = character.unicode();
        if (code < 0x20)
            character = QChar(char16_t(0x2400 + code));
        else if (code == 0x7f)
            character = QChar(char16_t(0x2421));
    }
    return visible;
}

GitPathText::GitPathText(QString path, ThemeColour colour, const QFont &font, QWidget *parent)
    : QWidget(parent), m_path(std::move(path)), m_visible(visiblePath(m_path)), m_colour(colour)
{
    setFont(font);
    setAccessibleName(m_path);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int GitPathText::lineCount(const QString &text, int width) const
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

const GitPathText::Broken &GitPathText::brokenAt(int width) const
{
    if (m_broken.width != width) {
        m_broken.shown = shown(width);
        m_broken.lines = lineCount(m_broken.shown, width);
        m_broken.width = width;
    }
    return m_broken;
}

void GitPathText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_broken = Broken();
    QWidget::changeEvent(event);
}

QString GitPathText::shown(int width) const
{
    if (width == m_broken.width)
        return m_broken.shown;
    if (width <= 0 || lineCount(m_visible, width) <= maximumLines)
        return m_visible;
    // Two lines hold somewhat less than twice the width once broken.
    const QFontMetrics metrics(font());
    for (int room = maximumLines * width; room > 0; room -= metrics.averageCharWidth()) {
        const QString elided = metrics.elidedText(m_visible, Qt::ElideMiddle, room);
        if (lineCount(elided, width) <= maximumLines)
            return elided;
    }
    return metrics.elidedText(m_visible, Qt::ElideMiddle, width);
}

QSize GitPathText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(m_visible), 400), metrics.lineSpacing()};
}

QSize GitPathText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 8, metrics.lineSpacing()};
}

int GitPathText::heightForWidth(int width) const
{
    return QFontMetrics(font()).lineSpacing() * std::min(brokenAt(width).lines, maximumLines);
}

void GitPathText::paintEvent(QPaintEvent *)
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

} // namespace quorl
