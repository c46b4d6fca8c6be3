#include "lifecycle/views/bars/next_step_sentence.h"

#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double sentenceTextSize = 13;

struct Laid {
    std::vector<QTextLine> lines;
    bool cut = false;
};

// Lays `layout` out at `width`, keeping at most the sentence's lines.
Laid layOut(QTextLayout &layout, int width)
{
    Laid laid;
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (int(laid.lines.size()) == NextStepSentence::maximumLines) {
            laid.cut = true;
            line.setNumColumns(0);
            break;
        }
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid.lines.push_back(line);
    }
    layout.endLayout();
    return laid;
}

} // namespace

NextStepSentence::NextStepSentence(QString lead, QString rest, QWidget *parent)
    : QWidget(parent), m_lead(std::move(lead)), m_rest(std::move(rest))
{
    setFont(QuorlTheme::font(sentenceTextSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(m_lead + m_rest);
}

QFont NextStepSentence::leadFont() const
{
    return QuorlTheme::font(sentenceTextSize, QFont::DemiBold);
}

QFont NextStepSentence::restFont() const
{
    return QuorlTheme::font(sentenceTextSize);
}

int NextStepSentence::lineCount(int width) const
{
    QTextLayout layout(m_lead + m_rest, restFont());
    QTextLayout::FormatRange lead{0, int(m_lead.size()), {}};
    lead.format.setFont(leadFont());
    layout.setFormats({lead});
    return int(layOut(layout, width).lines.size());
}

int NextStepSentence::heightForWidth(int width) const
{
    const int lines = std::max(1, lineCount(width));
    return int(std::ceil(QFontMetricsF(leadFont()).lineSpacing() * lines));
}

QSize NextStepSentence::sizeHint() const
{
    const QFontMetrics lead(leadFont());
    const QFontMetrics rest(restFont());
    const int width = lead.horizontalAdvance(m_lead) + rest.horizontalAdvance(m_rest) + 1;
    return {width, heightForWidth(width)};
}

QSize NextStepSentence::minimumSizeHint() const
{
    // Narrow enough to wrap rather than push the link off the bar.
    return {QFontMetrics(restFont()).averageCharWidth() * 8, heightForWidth(QWIDGETSIZE_MAX)};
}

void NextStepSentence::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor foreground = LifecycleStyle::foreground.in(palette());
    const QColor muted = LifecycleStyle::mutedForeground.in(palette());
    QString text = m_lead + m_rest;
    QTextLayout layout(text, restFont());
    QTextLayout::FormatRange lead{0, int(m_lead.size()), {}};
    lead.format.setFont(leadFont());
    lead.format.setForeground(foreground);
    QTextLayout::FormatRange rest{int(m_lead.size()), int(m_rest.size()), {}};
    rest.format.setForeground(muted);
    layout.setFormats({lead, rest});
    Laid laid = layOut(layout, width());
    if (laid.cut && !laid.lines.empty()) {
        // Everything from the last kept line on is shortened to fit it.
        const QTextLine last = laid.lines.back();
        const int start = last.textStart();
        const bool inLead = start < m_lead.size();
        const QFontMetrics metrics(inLead ? leadFont() : restFont());
        QString tail = metrics.elidedText(text.mid(start), Qt::ElideRight, width());
        // The ellipsis follows the last word, not the space after it.
        if (tail.size() >= 2 && tail.endsWith(QChar(0x2026)) && tail.at(tail.size() - 2).isSpace())
            tail.remove(tail.size() - 2, 1);
        text = text.left(start) + tail;
        layout.setText(text);
        lead.length = std::min<int>(int(m_lead.size()), int(text.size()));
        rest.start = lead.length;
        rest.length = std::max(0, int(text.size()) - lead.length);
        layout.setFormats({lead, rest});
        laid = layOut(layout, width());
    }
    painter.setPen(muted);
    for (const QTextLine &line : laid.lines)
        line.draw(&painter, QPointF(0, 0));
}

} // namespace quorl
