#include "lifecycle/views/proposal/proposal_tag.h"

#include "platform/theme/contrast.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorl {

namespace {

constexpr double proposalTagHeight = 21.12;
constexpr double proposalTagRadius = 5.8;
constexpr int proposalTagPadding = 6;

} // namespace

ProposalTag::ProposalTag(const QString &text, bool good, bool attention, QWidget *parent)
    : QWidget(parent), m_text(text), m_good(good), m_attention(attention)
{
    setFont(QuorlTheme::font(10, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAssistiveName(*this, text);
}

QSize ProposalTag::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + 2 * proposalTagPadding,
            static_cast<int>(std::ceil(proposalTagHeight))};
}

void ProposalTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    QColor fill = faded(LifecycleStyle::muted.in(colours), 0.9);
    QColor ink = LifecycleStyle::mutedForegroundOnMuted.in(colours);
    if (m_good) {
        fill = faded(LifecycleStyle::success.in(colours), 0.12);
        ink = proposalGoodText.in(colours);
    } else if (m_attention) {
        fill = faded(LifecycleStyle::amber.in(colours), 0.14);
        ink = LifecycleStyle::amberText.in(colours);
    }
    // The tints are of fill colours: the words take the form of their
    // colour that reads on the tint over a card.
    ink = withContrast(ink, laidOver(fill, LifecycleStyle::card.in(colours)), 4.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), proposalTagRadius, proposalTagRadius);
    painter.fillPath(shape, fill);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

TightLabel::TightLabel(const QString &symbol, const QString &title, const QFont &font, ThemeColour colour,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(symbol, QFontInfo(font).pointSizeF(), colour, this), 0, Qt::AlignVCenter);
    m_title = new QLabel(title, this);
    m_title->setFont(font);
    QPalette colours = m_title->palette();
    colours.setColor(QPalette::WindowText, colour.in(palette()));
    m_title->setPalette(colours);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QString TightLabel::title() const
{
    return m_title->text();
}

} // namespace quorl
