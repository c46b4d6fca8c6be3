#include "registry/views/registry_test_badge.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"

#include <QPainter>

namespace quorl {

namespace {

// Orange as words on the badge's light wash.
constexpr ThemeColour registryBadgeText = QuorlTheme::adaptive("#a84f00", "#ffb340");

} // namespace

RegistryTestBadge::RegistryTestBadge(QWidget *parent) : QLabel(QStringLiteral("Test registry"), parent)
{
    setObjectName(QStringLiteral("testRegistryBadge"));
    setFont(QuorlTheme::font(11, QFont::DemiBold));
    setContentsMargins(6, 2, 6, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RegistryTestBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor wash = SystemColours::orange.in(palette());
    wash.setAlphaF(0.12f);
    painter.setBrush(wash);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(registryBadgeText.in(palette()));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

} // namespace quorl
