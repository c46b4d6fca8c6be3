#include "shell/settings/settings_switch.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>

namespace quorl {

SettingsSwitch::SettingsSwitch(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAssistiveName(*this, title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return {32, 18};
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, 32, 18).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor on = SystemColours::blue.in(palette());
    const QColor off = faded(QuorlTheme::ink.in(palette()), 0.18);
    QColor fill = isChecked() ? on : off;
    if (!isEnabled())
        fill = faded(fill, 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, 9, 9);
    const double knob = 14;
    const double x = isChecked() ? track.right() - knob - 1.5 : track.left() + 1.5;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(245, 245, 245));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(faded(on, 0.5), 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 10, 10);
    }
}

} // namespace quorl
