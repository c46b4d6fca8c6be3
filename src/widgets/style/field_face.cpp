#include "widgets/style/field_face.h"

#include "platform/theme/symbols.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/thin_scroll_bars.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QWidget>

namespace quorl {
namespace {

constexpr double fieldRadius = 7;
constexpr double fieldChevron = 9;
constexpr double stepChevron = 7;

// The application's own style for everything but the field's frame and
// its arrows, which it draws on the kit's face.
class FieldFaceStyle final : public QProxyStyle {
public:
    FieldFaceStyle() : QProxyStyle(new ThinScrollBarStyle) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_ComboBox && control != CC_SpinBox) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette &colours = option->palette;
        const bool enabled = option->state & State_Enabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!enabled)
            painter->setOpacity(0.5);
        const QRectF face = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setBrush(LifecycleStyle::background.in(colours));
        painter->setPen(QPen(LifecycleStyle::border.in(colours), 1));
        painter->drawRoundedRect(face, fieldRadius, fieldRadius);
        if (enabled && (option->state & (State_MouseOver | State_Sunken))) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(faded(LifecycleStyle::foreground.in(colours), option->state & State_Sunken ? 0.09 : 0.05));
            painter->drawRoundedRect(face, fieldRadius, fieldRadius);
        }
        const QColor mark = LifecycleStyle::mutedForeground.in(colours);
        const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
        const auto drawMark = [&](const QString &symbol, double size, const QRect &box) {
            const QPointF centre = QRectF(box).center();
            painter->drawImage(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                               drawSymbol(symbol, size, mark, ratio));
        };
        if (control == CC_ComboBox) {
            drawMark(QStringLiteral("chevron.down"), fieldChevron,
                     subControlRect(control, option, SC_ComboBoxArrow, widget));
        } else {
            drawMark(QStringLiteral("chevron.up"), stepChevron, subControlRect(control, option, SC_SpinBoxUp, widget));
            drawMark(QStringLiteral("chevron.down"), stepChevron,
                     subControlRect(control, option, SC_SpinBoxDown, widget));
        }
        painter->restore();
    }
};

} // namespace

void drawOnFieldFace(QWidget &field)
{
    // One style for every such field, kept by the application.
    static QPointer<FieldFaceStyle> style;
    if (!style) {
        style = new FieldFaceStyle;
        style->setParent(qApp);
    }
    field.setStyle(style);
    // The text of a spin box or a date field lies in a line edit of its own,
    // which fills itself with the palette's base, a shade off the face: it
    // leaves its ground to the face, in either appearance.
    if (auto *steps = qobject_cast<QAbstractSpinBox *>(&field)) {
        if (auto *text = steps->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)) {
            QPalette clear = text->palette();
            clear.setColor(QPalette::Base, Qt::transparent);
            text->setPalette(clear);
        }
    }
}

} // namespace quorl
