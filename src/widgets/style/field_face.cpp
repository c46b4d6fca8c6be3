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
#include <QPushButton>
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

    // A menu button of choices draws its ground as a push button's bevel and
    // its arrow as the style's: the same face and chevron as a combo box.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element != CE_PushButtonBevel) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->save();
        drawFace(*option, *painter);
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorArrowDown || !qobject_cast<const QPushButton *>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        if (!(option->state & State_Enabled))
            painter->setOpacity(0.5);
        drawMark(*painter, *option, widget, QStringLiteral("chevron.down"), fieldChevron, option->rect);
        painter->restore();
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_ComboBox && control != CC_SpinBox) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->save();
        drawFace(*option, *painter);
        const auto drawMarkIn = [&](const QString &symbol, double size, const QRect &box) {
            drawMark(*painter, *option, widget, symbol, size, box);
        };
        if (control == CC_ComboBox) {
            drawMarkIn(QStringLiteral("chevron.down"), fieldChevron,
                       subControlRect(control, option, SC_ComboBoxArrow, widget));
        } else {
            drawMarkIn(QStringLiteral("chevron.up"), stepChevron,
                       subControlRect(control, option, SC_SpinBoxUp, widget));
            drawMarkIn(QStringLiteral("chevron.down"), stepChevron,
                       subControlRect(control, option, SC_SpinBoxDown, widget));
        }
        painter->restore();
    }

private:
    // The rounded ground with its hairline border, a shade deeper under the
    // pointer or pressed; half seen when disabled, with what lies on it.
    static void drawFace(const QStyleOption &option, QPainter &painter)
    {
        const QPalette &colours = option.palette;
        const bool enabled = option.state & State_Enabled;
        painter.setRenderHint(QPainter::Antialiasing);
        if (!enabled)
            painter.setOpacity(0.5);
        const QRectF face = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(LifecycleStyle::background.in(colours));
        painter.setPen(QPen(LifecycleStyle::border.in(colours), 1));
        painter.drawRoundedRect(face, fieldRadius, fieldRadius);
        if (enabled && (option.state & (State_MouseOver | State_Sunken))) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(faded(LifecycleStyle::foreground.in(colours), option.state & State_Sunken ? 0.09 : 0.05));
            painter.drawRoundedRect(face, fieldRadius, fieldRadius);
        }
    }

    static void drawMark(QPainter &painter, const QStyleOption &option, const QWidget *widget, const QString &symbol,
                         double size, const QRect &box)
    {
        const QColor mark = LifecycleStyle::mutedForeground.in(option.palette);
        const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
        const QPointF centre = QRectF(box).center();
        painter.drawImage(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                          drawSymbol(symbol, size, mark, ratio));
    }
};

} // namespace

bool drawsOnFieldFace(const QWidget &field)
{
    return dynamic_cast<const FieldFaceStyle *>(field.style()) != nullptr;
}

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
