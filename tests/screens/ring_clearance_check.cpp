#include "screens/ring_clearance_check.h"

#include "widgets/style/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace quorl::testing {

namespace {

// Whether the label belongs to a control of its own inside the stop.
bool insideAnotherControl(const QLabel &label, const QWidget &stop)
{
    for (const QWidget *above = label.parentWidget(); above && above != &stop; above = above->parentWidget())
        if (above->focusPolicy() & Qt::TabFocus)
            return true;
    return false;
}

// Where the label's plain text is drawn, in the stop's coordinates: across,
// the lines' advance as the label aligns them; up and down, the ink of the
// glyphs alone, since the line box's leading and the room above the capitals
// stand clear of the ring without harm. The first line's ink rises as far as
// the text's tallest glyph above the baseline, the last line's drops as far
// as its deepest one. The label draws nothing outside itself.
QRect drawnText(const QLabel &label, const QWidget &stop)
{
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QFontMetrics metrics(label.font());
    const QRect place = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const QRect lines = metrics.boundingRect(place, flags, label.text());
    QString glyphs = label.text();
    glyphs.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QRect ink = metrics.tightBoundingRect(glyphs);
    if (ink.isEmpty())
        return {};
    const int firstBaseline = lines.top() + metrics.ascent();
    const int lastBaseline = lines.top() + lines.height() - metrics.descent();
    const QRect text(QPoint(lines.left(), firstBaseline + ink.top()), QPoint(lines.right(), lastBaseline + ink.bottom()));
    return (text & label.rect()).translated(label.mapTo(&stop, QPoint(0, 0))) & stop.rect();
}

// The control's own face, drawn without the widgets inside it (the ring
// among them).
QImage face(QWidget &control)
{
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Whether the text a button draws itself, however its style or its own
// painting places it, leaves ink within `clear`'s margin: its face with the
// text and without it differ there. A check box or a radio button is left
// out: its style frames its text (the focus frame, a chip's face) and the
// frame goes with the text, so the faces differ across the whole frame.
bool paintsTextUnderRing(QAbstractButton &button, const QRect &clear)
{
    if (qobject_cast<QCheckBox *>(&button) || qobject_cast<QRadioButton *>(&button))
        return false;
    const QString text = button.text();
    const QImage with = face(button);
    button.setText(QString());
    const QImage without = face(button);
    button.setText(text);
    for (int y = 0; y < with.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(with.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x)
            if (a[x] != b[x] && !clear.contains(x, y))
                return true;
    }
    return false;
}

} // namespace

QString textUnderRing(QWidget &stop)
{
    if (qobject_cast<QAbstractScrollArea *>(&stop))
        return {};
    const QRect clear =
        stop.rect().adjusted(FocusRing::clearance, FocusRing::clearance, -FocusRing::clearance, -FocusRing::clearance);
    if (auto *button = qobject_cast<QAbstractButton *>(&stop);
        button && !button->text().isEmpty() && paintsTextUnderRing(*button, clear))
        return button->text();
    for (const QLabel *label : stop.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&stop) || label->text().isEmpty() || label->textFormat() == Qt::RichText
            || insideAnotherControl(*label, stop))
            continue;
        const QRect text = drawnText(*label, stop);
        if (!text.isEmpty() && !clear.contains(text))
            return label->text();
    }
    return {};
}

} // namespace quorl::testing
