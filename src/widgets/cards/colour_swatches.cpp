#include "widgets/cards/colour_swatches.h"

#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorl {
namespace {

constexpr int swatchGap = 10;

std::optional<QColor> swatchColour(const std::optional<std::string> &value)
{
    if (!value || value->size() < 2 || value->front() != '#')
        return std::nullopt;
    bool read = false;
    const uint number = QString::fromStdString(value->substr(1)).toUInt(&read, 16);
    if (!read)
        return std::nullopt;
    return QColor(int((number >> 16) & 0xff), int((number >> 8) & 0xff), int(number & 0xff));
}

} // namespace

const std::vector<ColourSwatches::Swatch> &ColourSwatches::swatches()
{
    static const std::vector<Swatch> list{
        {"None", std::nullopt},      {"Blue", "#2563eb"},  {"Indigo", "#4f46e5"}, {"Purple", "#7c3aed"},
        {"Pink", "#db2777"},         {"Red", "#dc2626"},   {"Orange", "#ea580c"}, {"Amber", "#d97706"},
        {"Green", "#16a34a"},        {"Teal", "#0d9488"},  {"Slate", "#475569"},
    };
    return list;
}

ColourSwatches::ColourSwatches(std::optional<std::string> selection, QWidget *parent)
    : QWidget(parent), m_selection(std::move(selection))
{
    setObjectName(QStringLiteral("colourSwatches"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(swatchGap);
    for (const Swatch &swatch : swatches()) {
        auto *button = new ColourSwatchButton(swatch, this);
        connect(button, &QAbstractButton::clicked, this, [this, value = swatch.value] {
            setSelection(value);
            Q_EMIT chosen(value);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    setSelection(m_selection);
}

void ColourSwatches::setSelection(std::optional<std::string> selection)
{
    m_selection = std::move(selection);
    for (auto *button : findChildren<ColourSwatchButton *>()) {
        button->setChecked(button->value() == m_selection);
        button->update();
    }
}

ColourSwatchButton::ColourSwatchButton(ColourSwatches::Swatch swatch, QWidget *parent)
    : QAbstractButton(parent), m_value(std::move(swatch.value))
{
    // One colour of the row: a radio button named by its colour.
    announceAsChoice(*this);
    const QString name = QString::fromUtf8(swatch.name);
    setObjectName(QStringLiteral("swatch") + name);
    setToolTip(name);
    setAssistiveName(*this, name);
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // The row decides which swatch is chosen, not the press itself.
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void ColourSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const std::optional<QColor> fill = swatchColour(m_value);
    const bool selected = isChecked();
    if (!fill) {
        QPen dashed(selected ? LifecycleStyle::foreground.in(palette()) : LifecycleStyle::border.in(palette()), 1);
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        return;
    }
    painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
    painter.setBrush(*fill);
    painter.drawEllipse(circle);
    if (!selected)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(LifecycleStyle::foreground.in(palette()), 2));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(LifecycleStyle::background.in(palette()), 2));
    painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
}

} // namespace quorl
