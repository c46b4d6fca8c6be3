#include "widgets/buttons/more_menu.h"

#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QMenu>
#include <QPainter>

namespace quorl::LifecycleParts {

namespace {

constexpr double faceSize = 24;
constexpr double symbolSize = 12;

} // namespace

MoreMenu::MoreMenu(const QString &label, Items items, QWidget *parent)
    : QAbstractButton(parent), m_items(std::move(items))
{
    setFixedSize(int(faceSize), int(faceSize));
    setToolTip(label);
    setAssistiveName(*this, label);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu menu(this);
        fill(menu);
        if (!menu.isEmpty())
            menu.exec(mapToGlobal(QPoint(0, height())));
    });
}

void MoreMenu::fill(QMenu &menu) const
{
    if (m_items)
        m_items(menu);
}

void MoreMenu::standOn(const QColor &headerMuted)
{
    m_headerMuted = headerMuted;
    update();
}

QColor MoreMenu::shownColour() const
{
    return m_headerMuted.value_or(LifecycleStyle::mutedForeground.in(palette()));
}

void MoreMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF symbol((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
    painter.drawImage(symbol, drawSymbol(QStringLiteral("ellipsis"), symbolSize, shownColour(), devicePixelRatioF()));
}

} // namespace quorl::LifecycleParts
