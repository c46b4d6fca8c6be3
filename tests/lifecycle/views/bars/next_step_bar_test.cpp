#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/bars/next_step_sentence.h"
#include "platform/theme/appearance.h"
#include "support/user_input.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QImage drawnBar(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    widget.render(&image);
    return image;
}

TEST(NextStepBar, LaysOutOnlyWhatItIsGiven)
{
    auto *action = new QPushButton(QStringLiteral("Start discussion"));
    NextStepBar plain({QStringLiteral("Ready to discuss"), std::nullopt, NextStepTone::amber, false, std::nullopt, 24},
                      action);
    EXPECT_EQ(plain.mark(), nullptr);
    EXPECT_EQ(plain.link(), nullptr);
    EXPECT_EQ(plain.action(), action);
    EXPECT_EQ(action->parent(), &plain);
    EXPECT_EQ(plain.layout()->count(), 2) << "the action control and the sentence";
    EXPECT_EQ(plain.sentence()->rest(), QString());

    int went = 0;
    NextStepBar full({QStringLiteral("The planner is working"), QStringLiteral("answer its questions"),
                      NextStepTone::violet, true, NextStepBar::GoTo{QStringLiteral("Questions"), [&] { ++went; }}, 14.4},
                     nullptr);
    ASSERT_NE(full.mark(), nullptr);
    EXPECT_EQ(full.mark()->kind(), LifecycleMark::Kind::run);
    EXPECT_EQ(full.sentence()->rest(), QStringLiteral(" · answer its questions"));
    ASSERT_NE(full.link(), nullptr);
    EXPECT_TRUE(full.link()->font().underline());
    testing::mouseClick(full.link(), Qt::LeftButton);
    EXPECT_EQ(went, 1);
    EXPECT_EQ(full.layout()->contentsMargins().left(), 14);
}

TEST(NextStepBar, AnEmptyLeadShowsTheRestAlone)
{
    EXPECT_EQ(NextStepBar::restText({}, QStringLiteral("waiting")), QStringLiteral("waiting"));
    EXPECT_EQ(NextStepBar::restText(QStringLiteral("Lead"), QStringLiteral("waiting")), QStringLiteral(" · waiting"));
    EXPECT_EQ(NextStepBar::restText(QStringLiteral("Lead"), std::nullopt), QString());
}

TEST(NextStepBar, ALongSentenceTakesTwoLinesAndTheLinkKeepsToTheEdge)
{
    const QString words = QStringLiteral("The planner wrote the stories of this item and they wait on the board "
                                         "until the queue picks them up, one after another, as the environments "
                                         "free up for them tonight or tomorrow morning");
    NextStepBar bar({QStringLiteral("Written"), words, NextStepTone::green, false,
                     NextStepBar::GoTo{QStringLiteral("Outcome"), {}}, 24},
                    nullptr);
    bar.resize(420, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    EXPECT_EQ(bar.sentence()->lineCount(bar.sentence()->width()), NextStepSentence::maximumLines);
    EXPECT_GE(bar.height(), 53);
    EXPECT_EQ(bar.link()->geometry().right(), bar.width() - 1 - 24);
    EXPECT_GE(bar.link()->geometry().left() - bar.sentence()->geometry().right(), 9);

    NextStepBar shortBar({QStringLiteral("Done"), std::nullopt, NextStepTone::green, false, std::nullopt, 24}, nullptr);
    EXPECT_EQ(shortBar.minimumHeight(), 53) << "at least 52.8 points";
}

TEST(NextStepBar, TintsTheFillAndLinesWithItsTone)
{
    struct Case {
        NextStepTone tone;
        ColourScheme scheme;
        QRgb colour;
    };
    const Case cases[] = {
        {NextStepTone::muted, ColourScheme::light, 0xff71717b},
        {NextStepTone::muted, ColourScheme::dark, 0xff9f9fa9},
        {NextStepTone::amber, ColourScheme::light, 0xffd97706},
        {NextStepTone::violet, ColourScheme::dark, 0xff7c3aed},
        {NextStepTone::green, ColourScheme::light, 0xff16a34a},
        {NextStepTone::blue, ColourScheme::light, 0xff3b82f6},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(colour(each.tone).in(each.scheme).rgba(), each.colour);
        NextStepBar bar({QStringLiteral("Lead"), std::nullopt, each.tone, false, std::nullopt, 24}, nullptr);
        bar.setPalette(Appearance::palette(each.scheme));
        bar.resize(300, 60);
        const QImage image = drawnBar(bar);
        const QColor background = LifecycleStyle::background.in(each.scheme);
        const QColor tone = QColor::fromRgba(each.colour);
        const auto over = [&](double opacity) {
            return QColor::fromRgbF(background.redF() + (tone.redF() - background.redF()) * opacity,
                                    background.greenF() + (tone.greenF() - background.greenF()) * opacity,
                                    background.blueF() + (tone.blueF() - background.blueF()) * opacity);
        };
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                   && std::abs(a.blue() - b.blue()) <= 2;
        };
        EXPECT_TRUE(near(image.pixelColor(290, 30), over(0.08))) << int(each.tone);
        // The line is drawn over the fill.
        const double line = 0.08 + (1 - 0.08) * 0.3;
        EXPECT_TRUE(near(image.pixelColor(290, 0), over(line))) << int(each.tone);
        EXPECT_TRUE(near(image.pixelColor(290, 59), over(line))) << int(each.tone);
    }
}

} // namespace
} // namespace quorl
