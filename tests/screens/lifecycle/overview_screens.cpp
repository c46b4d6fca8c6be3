#include "lifecycle/views/bars/next_step_bar.h"
#include "screens/screen_catalog.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

class BarBackdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

QPushButton *verdict(const char *text, VerdictButtonStyle::Style style)
{
    auto *button = new QPushButton(QLatin1String(text));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

// The bar in each tone, from the barest to the fullest, as the item brief
// and the epic window place it under their heads.
QWidget *nextStepBars()
{
    using Style = VerdictButtonStyle::Style;
    using GoTo = NextStepBar::GoTo;
    auto *page = new BarBackdrop;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(14);
    column->addWidget(new NextStepBar({QStringLiteral("Nothing to do yet"), std::nullopt, NextStepTone::muted, false,
                                       std::nullopt, 24},
                                      nullptr));
    column->addWidget(new NextStepBar({QStringLiteral("Ready to discuss"),
                                       QStringLiteral("the planner asks what you want before it shapes the item"),
                                       NextStepTone::amber, false, std::nullopt, 24},
                                      verdict("Start discussion", Style::primary)));
    column->addWidget(new NextStepBar({QStringLiteral("The planner is working"),
                                       QStringLiteral("it asks when it needs you"), NextStepTone::violet, true,
                                       GoTo{QStringLiteral("Questions"), {}}, 24},
                                      nullptr));
    column->addWidget(new NextStepBar({QStringLiteral("Outcome proposed"),
                                       QStringLiteral("a story that adds offline reading to the article list, with "
                                                      "a cached copy of the last twenty articles and a note when the "
                                                      "copy is older than a day; sign it off or send it back"),
                                       NextStepTone::green, false, GoTo{QStringLiteral("Outcome"), {}}, 24},
                                      verdict("Sign off", Style::good)));
    column->addWidget(new NextStepBar({QString(), QStringLiteral("On Stories: Offline reading"), NextStepTone::blue,
                                       true, GoTo{QStringLiteral("View story"), {}}, 14.4},
                                      verdict("Start", Style::plain)));
    column->addStretch(1);
    return page;
}

} // namespace

void addOverviewScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("overview");
    catalog.add({area, QStringLiteral("next-step-bar-wide"), {960, 420}, [](ViewFixture &) { return nextStepBars(); }});
    catalog.add({area, QStringLiteral("next-step-bar-narrow"), {440, 560}, [](ViewFixture &) { return nextStepBars(); }});
}

} // namespace quorl::testing
