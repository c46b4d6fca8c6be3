#include "widgets/text/anywhere_layouts.h"

#include <QTextOption>

#include <algorithm>
#include <iterator>

namespace quorl {

void AnywhereLayouts::setText(const QString &text)
{
    m_text = text;
    // QLabel breaks its plain text at line feeds; a layout breaks at this.
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    forget();
}

void AnywhereLayouts::setFont(const QFont &font)
{
    m_font = font;
    forget();
}

const QTextLayout &AnywhereLayouts::at(int width, int depth, Qt::Alignment alignment)
{
    width = std::max(1, width);
    if (alignment != m_alignment) {
        m_kept.clear();
        m_alignment = alignment;
    }
    const auto found = std::find_if(m_kept.begin(), m_kept.end(), [width, depth](const Kept &kept) {
        return kept.width == width && kept.depth == depth;
    });
    if (found != m_kept.end()) {
        std::rotate(found, std::next(found), m_kept.end());
        return *m_kept.back().layout;
    }
    auto layout = std::make_unique<QTextLayout>(m_text, m_font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double top = 0;
    while (depth == unbounded || top < depth) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout->endLayout();
    ++m_made;
    if (m_kept.size() == keptWidths)
        m_kept.erase(m_kept.begin());
    m_kept.push_back({width, depth, std::move(layout)});
    return *m_kept.back().layout;
}

void AnywhereLayouts::forget()
{
    m_kept.clear();
}

} // namespace quorl
