#include "widgets/buttons/button_looks.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace quorl {
namespace {

// A button given a look of the kit where it was made takes the room of its
// label as a stock button shows it: "Review && commit…" drew both
// ampersands.
TEST(ButtonLooks, DrawTheLabelAsAButtonShowsIt)
{
    struct Case {
        const char *label;
        const char *shown;
    };
    for (const Case &c : {Case{"Review && commit…", "Review & commit…"}, Case{"&Open", "Open"},
                          Case{"Copy ID", "Copy ID"}}) {
        QPushButton button(QString::fromUtf8(c.label));
        inVerdictLook(&button);
        const ButtonPaint look = VerdictButtonStyle(VerdictButtonStyle::Style::plain).paint(button.palette(), {});
        const double shown = QFontMetricsF(look.font).horizontalAdvance(QString::fromUtf8(c.shown));
        EXPECT_EQ(button.sizeHint().width(), int(std::ceil(shown + look.paddingX * 2))) << c.label;
    }
}

// A checkable button of a pair of segments shows which one is chosen, as
// it does while pressed.
TEST(ButtonLooks, ACheckedButtonLooksPressed)
{
    QPushButton chosen(QStringLiteral("Real"));
    QPushButton other(QStringLiteral("Real"));
    for (QPushButton *button : {&chosen, &other}) {
        inVerdictLook(button);
        button->setCheckable(true);
        button->resize(button->sizeHint());
    }
    chosen.setChecked(true);
    EXPECT_NE(chosen.grab().toImage(), other.grab().toImage());
}

} // namespace
} // namespace quorl
