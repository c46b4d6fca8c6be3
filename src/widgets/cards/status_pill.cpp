#include "widgets/cards/status_pill.h"

#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

ChipLook pillLook(const QString &text, StatusTone tone, bool large)
{
    const ToneColours colours = toneColours(tone);
    ChipLook look;
    look.text = text;
    look.font = QuorlTheme::font(large ? 14.4 : 10.5, QFont::DemiBold);
    // The tones' colours are fill colours: the chip draws the words in the
    // form of theirs that reads on the pill's field.
    look.colour = colours.text;
    look.fill = colours.fill;
    look.fillOpacity = colours.fillOpacity;
    look.padding = large ? 12 : 7;
    look.height = large ? 28.8 : 18;
    look.spacing = 4.8;
    look.radius = look.height;
    return look;
}

} // namespace

ToneColours toneColours(StatusTone tone)
{
    using namespace LifecycleStyle;
    switch (tone) {
    case StatusTone::plain:
    case StatusTone::done:
        return {mutedForeground, muted, 0.8};
    case StatusTone::ready:
        return {success, success, 0.14};
    case StatusTone::moving:
        return {blue, blue, 0.14};
    case StatusTone::next:
        return {violet, violet, 0.14};
    case StatusTone::you:
        // The text is the light appearance's dark amber; on a dark card
        // that amber all but vanished, so there it takes the stage's lighter
        // one.
        return {amberStage, amber, 0.16};
    case StatusTone::working:
        // The fill is the plain blue, not the strong one of the text.
        return {blueStrong, blue, 0.14};
    }
    return {mutedForeground, muted, 0.8};
}

LifecycleMark::LifecycleMark(Kind kind, double size, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_size(size), m_blink(new Blink(this, kind == Kind::run))
{
    const int pixels = int(std::ceil(size));
    setFixedSize(pixels, pixels);
}

void LifecycleMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_blink->opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush((m_kind == Kind::run ? LifecycleStyle::blue : LifecycleStyle::amber).in(palette()));
    painter.drawEllipse(QRectF(0, 0, m_size, m_size));
}

StatusPill::StatusPill(const QString &text, StatusTone tone, bool large, QWidget *parent)
    : ChipView(pillLook(text, tone, large), parent), m_tone(tone)
{
    if (tone == StatusTone::working) {
        m_mark = new LifecycleMark(LifecycleMark::Kind::run, 6);
        setLeading(m_mark);
    }
}

} // namespace quorl
