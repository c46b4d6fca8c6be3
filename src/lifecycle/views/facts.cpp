#include "lifecycle/views/facts.h"

#include "lifecycle/views/lifecycle_style.h"
#include "lifecycle/views/themed_label.h"
#include "platform/symbols.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorl::LifecycleParts {

namespace {

constexpr double symbolSize = 11;

QFont factFont()
{
    return QuorlTheme::font(14.4);
}

// A symbol in the muted colour of the palette it is shown in, `top` pixels
// down so that its foot sits on the row's baseline.
class SymbolLabel final : public QWidget {
public:
    SymbolLabel(QString name, int top, QWidget *parent) : QWidget(parent), m_name(std::move(name)), m_top(top)
    {
        setFixedSize(int(symbolSize), int(symbolSize) + top);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, m_top), drawSymbol(m_name, symbolSize,
                                                       LifecycleStyle::mutedForeground.in(palette()),
                                                       devicePixelRatioF()));
    }

private:
    QString m_name;
    int m_top;
};

} // namespace

FactValue::FactValue(const LifecycleFact &fact, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(std::round(5.76)));
    const bool mono = fact.mono && !fact.muted;
    const QFont valueFont = mono ? QuorlTheme::font(11.5, QFont::Normal, true) : factFont();
    m_value = new ThemedLabel(fact.muted ? QStringLiteral("—") : QString::fromStdString(fact.text),
                              fact.muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground, valueFont,
                              this);
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setObjectName(QStringLiteral("value"));
    ThemedLabel *note = nullptr;
    if (fact.note)
        note = new ThemedLabel(QString::fromStdString(*fact.note), LifecycleStyle::mutedForeground, factFont(), this);

    // Box layouts align tops, so each item is lowered until its first
    // baseline meets the lowest one.
    const int valueAscent = QFontMetrics(valueFont).ascent();
    const int noteAscent = QFontMetrics(factFont()).ascent();
    const int symbolAscent = int(symbolSize);
    const int baseline = std::max({valueAscent, note ? noteAscent : 0, fact.symbol ? symbolAscent : 0});
    if (fact.symbol)
        row->addWidget(new SymbolLabel(QString::fromStdString(*fact.symbol), baseline - symbolAscent, this), 0,
                       Qt::AlignTop);
    m_value->setContentsMargins(0, baseline - valueAscent, 0, 0);
    row->addWidget(m_value, 1, Qt::AlignTop);
    if (note) {
        note->setContentsMargins(0, baseline - noteAscent, 0, 0);
        row->addWidget(note, 0, Qt::AlignTop);
    }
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
