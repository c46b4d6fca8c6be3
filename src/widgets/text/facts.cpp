#include "widgets/text/facts.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QFontMetrics>
#include <QGridLayout>

#include <algorithm>
#include <cmath>

namespace quorl::LifecycleParts {

namespace {

constexpr double factSymbolSize = 11;

QFont factFont()
{
    return QuorlTheme::font(14.4);
}

} // namespace

FactValue::FactValue(const LifecycleFact &fact, QWidget *parent) : QWidget(parent)
{
    const bool mono = fact.mono && !fact.muted;
    const QFont valueFont = mono ? QuorlTheme::font(11.5, QFont::Normal, true) : factFont();
    m_value = new ThemedLabel(fact.muted ? QStringLiteral("—") : QString::fromStdString(fact.text),
                              fact.muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground, valueFont,
                              this);
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setObjectName(QStringLiteral("value"));
    if (fact.note)
        m_note = new ThemedLabel(QString::fromStdString(*fact.note), LifecycleStyle::mutedForeground, factFont(), this);

    // Every item is lowered until its first baseline meets the lowest one.
    const int valueAscent = QFontMetrics(valueFont).ascent();
    const int noteAscent = QFontMetrics(factFont()).ascent();
    const int symbolAscent = int(factSymbolSize);
    const int baseline = std::max({valueAscent, m_note ? noteAscent : 0, fact.symbol ? symbolAscent : 0});
    if (fact.symbol) {
        m_symbol = new SymbolView(QString::fromStdString(*fact.symbol), factSymbolSize, LifecycleStyle::mutedForeground, this);
        m_symbol->setContentsMargins(0, baseline - symbolAscent, 0, 0);
        m_symbol->setFixedSize(m_symbol->sizeHint());
    }
    m_value->setContentsMargins(0, baseline - valueAscent, 0, 0);
    if (m_note)
        m_note->setContentsMargins(0, baseline - noteAscent, 0, 0);
    m_valueWidth = QFontMetrics(valueFont).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, m_value->text()).width() + 1;

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FactValue::Placement FactValue::placement(int width) const
{
    Placement placement;
    const int gap = int(std::round(5.76));
    int x = 0;
    if (m_symbol) {
        placement.symbol = QRect(QPoint(x, 0), m_symbol->size());
        x += m_symbol->width() + gap;
    }
    const int noteWidth = m_note ? m_note->sizeHint().width() + gap : 0;
    // The value wraps within what the symbol and the note leave, and the
    // note follows it; what is left over lies after both.
    const int valueWidth = std::max(1, std::min(m_valueWidth, width - x - noteWidth));
    placement.value = QRect(x, 0, valueWidth, m_value->heightForWidth(valueWidth));
    if (m_note)
        placement.note = QRect(QPoint(x + valueWidth + gap, 0), m_note->sizeHint());
    placement.height = std::max({placement.value.height(), placement.note.height(), placement.symbol.height()});
    return placement;
}

bool FactValue::hasHeightForWidth() const
{
    return true;
}

int FactValue::heightForWidth(int width) const
{
    return placement(width).height;
}

QSize FactValue::sizeHint() const
{
    const int gap = int(std::round(5.76));
    int width = m_valueWidth;
    if (m_symbol)
        width += m_symbol->width() + gap;
    if (m_note)
        width += m_note->sizeHint().width() + gap;
    return {width, heightForWidth(width)};
}

QSize FactValue::minimumSizeHint() const
{
    return {0, placement(sizeHint().width()).height};
}

void FactValue::resizeEvent(QResizeEvent *event)
{
    const Placement placed = placement(width());
    if (m_symbol)
        m_symbol->setGeometry(placed.symbol);
    m_value->setGeometry(placed.value);
    if (m_note)
        m_note->setGeometry(placed.note);
    QWidget::resizeEvent(event);
}

Facts::Facts(const std::vector<LifecycleFact> &facts, double labelWidth, QWidget *parent) : QWidget(parent)
{
    setFont(factFont());
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(int(std::round(14.4)));
    grid->setVerticalSpacing(int(std::round(7.2)));
    int row = 0;
    for (const LifecycleFact &fact : facts) {
        auto *label = new ThemedLabel(QString::fromStdString(fact.label), LifecycleStyle::mutedForeground,
                                      factFont(), this);
        label->setWordWrap(true);
        label->setFixedWidth(int(std::round(labelWidth)));
        label->setObjectName(QString::fromStdString(fact.label));
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(new FactValue(fact, this), row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
}

} // namespace quorl::LifecycleParts
