#pragma once

#include "platform/theme/status_tone.h"
#include "widgets/cards/chip_view.h"

namespace quorl {

class Blink;

struct ToneColours {
    ThemeColour text;
    ThemeColour fill;
    double fillOpacity;
};
ToneColours toneColours(StatusTone tone);

// A dot that marks a run (blue, blinking) or the person (amber, steady).
class LifecycleMark final : public QWidget {
    Q_OBJECT
public:
    using Kind = StatusMark;

    LifecycleMark(Kind kind, double size, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    Blink &blink() { return *m_blink; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    double m_size;
    Blink *m_blink;
};

// The state pill of a record: its text on a capsule of the tone's fill, led
// by a blinking run mark when the tone is working.
class StatusPill final : public ChipView {
    Q_OBJECT
public:
    StatusPill(const QString &text, StatusTone tone, bool large, QWidget *parent = nullptr);

    StatusTone tone() const { return m_tone; }
    // The run mark of a working pill; nothing for every other tone.
    LifecycleMark *mark() const { return m_mark; }

private:
    StatusTone m_tone;
    LifecycleMark *m_mark = nullptr;
};

} // namespace quorl
