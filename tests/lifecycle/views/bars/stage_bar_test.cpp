#include "lifecycle/views/bars/planning_stage_bar.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/segment_samples.h"
#include "lifecycle/views/bars/segment_look.h"
#include "platform/theme/appearance.h"
#include "platform/theme/contrast.h"
#include "widgets/layout/weighted_row.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QPalette>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;
using State = SegmentState;

std::vector<double> widths(const std::vector<WeightedRow::Placement> &placements)
{
    std::vector<double> result;
    for (const auto &placement : placements)
        result.push_back(placement.width);
    return result;
}

TEST(WeightedRow, SharesTheWholeWidthByWeight)
{
    const double weights[] = {1.0, 1.4, 1.0, 1.0};
    const auto placements = WeightedRow::place(0, 200, weights, 2);
    const double expectedWidths[] = {44.09, 61.73, 44.09, 44.09};
    const double expectedX[] = {0, 46.09, 109.82, 155.91};
    ASSERT_EQ(placements.size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_NEAR(placements[index].width, expectedWidths[index], 0.005) << index;
        EXPECT_NEAR(placements[index].x, expectedX[index], 0.005) << index;
    }

    const double planning[] = {1.0, 1.6, 1.0};
    const auto thirds = widths(WeightedRow::place(0, 100, planning, 2));
    EXPECT_NEAR(thirds[0], 26.67, 0.005);
    EXPECT_NEAR(thirds[1], 42.67, 0.005);

    const double none[] = {0.0, 0.0, 0.0};
    const auto zero = WeightedRow::place(10, 100, none, 2);
    EXPECT_EQ(widths(zero), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(zero[2].x, 14) << "a child of no width still advances by the spacing";

    const double one[] = {1.0};
    EXPECT_EQ(widths(WeightedRow::place(0, 1, one, 2)), std::vector<double>{1}) << "no spacing for one child";
    EXPECT_EQ(widths(WeightedRow::place(0, 3, weights, 2)), (std::vector<double>{0, 0, 0, 0}))
        << "a row narrower than its spacing has no width to share";
}

TEST(WeightedRow, MeasuresTheProposedWidthOrTheIdealOnes)
{
    const double ideal[] = {50, 80, 30};
    EXPECT_EQ(WeightedRow::measuredWidth(std::nullopt, ideal, 2), 164);
    EXPECT_EQ(WeightedRow::measuredWidth(100, ideal, 2), 100) << "even below the ideal widths";
    EXPECT_EQ(WeightedRow::measuredWidth(std::nullopt, {}, 2), 0);
    const double single[] = {40};
    EXPECT_EQ(WeightedRow::measuredWidth(std::nullopt, single, 2), 40);
}

TEST(WeightedRow, PlacesWidgetsWithRoundedEdges)
{
    QWidget host;
    auto *row = new WeightedRow(2, &host);
    std::vector<QWidget *> children;
    for (const double weight : {1.0, 1.4, 1.0, 1.0}) {
        children.push_back(new QWidget(&host));
        children.back()->setMinimumSize(0, 0);
        row->addWidget(children.back(), weight);
    }
    row->setGeometry(QRect(0, 0, 200, 16));
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 44, 16));
    EXPECT_EQ(children[1]->geometry(), QRect(46, 0, 62, 16));
    EXPECT_EQ(children[3]->geometry().right(), 199);
    EXPECT_EQ(row->weight(1), 1.4);
    EXPECT_EQ(row->minimumSize().width(), 0);
}

TEST(StageBar, ChoosesWhatToDrawInOrder)
{
    const std::vector<StageSegment> merged = {story(StoryStage::gate, State::done),
                                              story(StoryStage::merged, State::done)};
    struct Case {
        const char *name;
        std::vector<StageSegment> segments;
        std::optional<StoryNotStarted> notStarted;
        StageBar::Drawing drawing;
    };
    const std::vector<Case> cases = {
        {"not started beats merged", merged, StoryNotStarted::held, StageBar::Drawing::notStarted},
        {"not started with no segments", {}, StoryNotStarted::ready, StageBar::Drawing::notStarted},
        {"a merged, done last story segment", merged, std::nullopt, StageBar::Drawing::merged},
        {"merged not yet done", {story(StoryStage::merged, State::current, true)}, std::nullopt,
         StageBar::Drawing::form},
        {"a done release", {release(ReleaseStage::released, State::done)}, std::nullopt, StageBar::Drawing::form},
        {"a done epic", {epic(EpicStage::retro, State::done)}, std::nullopt, StageBar::Drawing::form},
        {"no segments", {}, std::nullopt, StageBar::Drawing::form},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(StageBar::drawing(test.segments, test.notStarted), test.drawing);
    }
}

using Texts = std::vector<std::string>;

Texts texts(const SegmentBar &bar)
{
    Texts result;
    for (const SegmentView *view : bar.pieces())
        result.push_back(view->piece().text.toStdString());
    return result;
}

TEST(StageBar, DrawsEachForm)
{
    const std::vector<std::string> parts = {"Model", "View", "Tests"};
    StageBar full(storyInSecondSubtask(), StageBarForm::full, false, parts, std::nullopt);
    EXPECT_EQ(texts(full), (Texts{"", "Subtasks · 2 of 3", "", "Build", "Review", "Gate", "Merged"}));
    EXPECT_EQ(full.pieces()[1]->piece().tooltip, QStringLiteral("Subtasks · View"));
    EXPECT_TRUE(full.pieces()[1]->piece().label.now);
    ASSERT_NE(full.pieces()[1]->pulse(), nullptr);
    EXPECT_TRUE(full.pieces()[1]->pulse()->active()) << "the running now segment pulses";
    EXPECT_EQ(full.pieces()[0]->pulse(), nullptr) << "the others have no ring at all";
    EXPECT_EQ(full.height(), 16);
    EXPECT_EQ(full.accessibleName(), QStringLiteral("Stage: Subtasks · 2 of 3"));

    StageBar compressed(epicInSecondPhase(), StageBarForm::compressed, false, {}, std::nullopt);
    EXPECT_EQ(texts(compressed), (Texts{"", "", "", "Phase 2 of 3", "", "", ""}));
    EXPECT_EQ(compressed.pieces()[0]->sizeHint(), QSize(9, 14));
    EXPECT_EQ(compressed.pieces()[3]->minimumSize().width(), 0) << "the text pill gives up width first";

    StageBar shortBar(epicInSecondPhase(), StageBarForm::short_, false, {}, std::nullopt);
    EXPECT_EQ(texts(shortBar), Texts{"Phase 2 · 3 of 5"});
    StageBar lean(epicInSecondPhase(), StageBarForm::short_, true, {}, std::nullopt);
    EXPECT_EQ(texts(lean), Texts{"Phase 2"});
    StageBar empty({}, StageBarForm::short_, false, {}, std::nullopt);
    EXPECT_EQ(empty.pieces()[0]->piece().label.state, State::todo);
    StageBar emptyFull({}, StageBarForm::full, false, {}, std::nullopt);
    EXPECT_TRUE(emptyFull.pieces().empty());
    EXPECT_EQ(emptyFull.accessibleName(), QStringLiteral("Stage: "));

    StageBar held(storyInSecondSubtask(), StageBarForm::full, true, {}, StoryNotStarted::held);
    EXPECT_EQ(texts(held), Texts{"Held"});
    EXPECT_EQ(held.pieces()[0]->sizeHint().height(), 14);
    StageBar merged({story(StoryStage::merged, State::done)}, StageBarForm::compressed, false, {}, std::nullopt);
    EXPECT_EQ(texts(merged), Texts{"Merged"});
    EXPECT_EQ(merged.accessibleName(), QStringLiteral("Stage: merged"));
    EXPECT_EQ(merged.pieces()[0]->sizeHint().height(), 16);
}

// The bar draws its pieces itself, placed as a row of widgets of their
// sizes would be: the small pills keep their width and the text pill gives
// up its own; a lone pill stands centred in more room than it takes.
TEST(StageBar, PlacesItsPiecesAsARowOfThemWould)
{
    StageBar compressed(epicInSecondPhase(), StageBarForm::compressed, false, {}, std::nullopt);
    const int natural = compressed.sizeHint().width();
    const int pill = compressed.pieces()[3]->sizeHint().width();
    EXPECT_EQ(natural, 6 * 9 + pill + 6 * 2);
    EXPECT_EQ(compressed.minimumSizeHint().width(), 6 * 9 + 6 * 2);
    struct Case {
        int width;
        int pill;
    };
    for (const Case test : {Case{natural, pill}, Case{natural - 20, pill - 20}, Case{6 * 9 + 6 * 2, 0}}) {
        SCOPED_TRACE(test.width);
        compressed.resize(test.width, 14);
        compressed.layout()->setGeometry(compressed.rect());
        std::vector<QRect> placed;
        for (const SegmentView *view : compressed.pieces())
            placed.push_back(view->geometry());
        EXPECT_EQ(placed[0], QRect(0, 0, 9, 14));
        EXPECT_EQ(placed[2], QRect(22, 0, 9, 14));
        EXPECT_EQ(placed[3], QRect(33, 0, test.pill, 14));
        EXPECT_EQ(placed[4].left(), 35 + test.pill);
        EXPECT_EQ(placed[6].width(), 9);
    }

    StageBar merged({story(StoryStage::merged, State::done)}, StageBarForm::compressed, false, {}, std::nullopt);
    const QSize capsule = merged.sizeHint();
    merged.resize(capsule.width() + 10, 20);
    merged.layout()->setGeometry(merged.rect());
    EXPECT_EQ(merged.pieces()[0]->geometry(), QRect(QPoint(5, 2), capsule));

    StageBar full(storyInSecondSubtask(), StageBarForm::full, false, {}, std::nullopt);
    full.resize(300, 16);
    full.layout()->setGeometry(full.rect());
    EXPECT_EQ(full.pieces().front()->geometry().left(), 0);
    EXPECT_EQ(full.pieces().back()->geometry().right(), 299) << "the blocks share the whole width";
    EXPECT_GT(full.pieces()[1]->geometry().width(), full.pieces()[0]->geometry().width()) << "the now block weighs more";
}

// The pointer over a piece shows that piece's tooltip; over a piece
// without one, the bar's own. What the tooltips say is read out with the
// bar.
TEST(StageBar, ShowsThePieceUnderThePointersTooltip)
{
    QWidget window;
    auto *bar = new StageBar(storyInSecondSubtask(), StageBarForm::compressed, false, {"Model", "View", "Tests"},
                             std::nullopt, &window);
    bar->setToolTip(QStringLiteral("The bar"));
    window.resize(400, 40);
    window.show();
    bar->resize(bar->sizeHint());
    bar->layout()->activate();
    const auto tipAt = [bar](const QPoint &point) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, point, bar->mapToGlobal(point));
        QApplication::sendEvent(bar, &help);
        return QToolTip::text();
    };
    for (std::size_t index = 0; index < bar->pieces().size(); ++index) {
        const SegmentView &view = *bar->pieces()[index];
        SCOPED_TRACE(index);
        ASSERT_FALSE(view.piece().tooltip.isEmpty());
        EXPECT_EQ(tipAt(view.geometry().center()), view.piece().tooltip);
    }
    EXPECT_EQ(tipAt(QPoint(10, 7)), QStringLiteral("The bar")) << "the gap after the first pill";
    EXPECT_TRUE(bar->accessibleDescription().contains(bar->pieces()[1]->piece().tooltip));
    QToolTip::hideText();
}

TEST(StageBar, ColoursSegmentsAndTheirTextsByState)
{
    const QPalette light = Appearance::palette(ColourScheme::light);
    const QPalette dark = Appearance::palette(ColourScheme::dark);
    // The green and the gold deepened so the white words read on them.
    EXPECT_EQ(fill(State::done, light).name(), QStringLiteral("#12883e"));
    EXPECT_EQ(fill(State::current, light).name(), QStringLiteral("#927120"));
    EXPECT_EQ(fill(State::running, dark).name(), QStringLiteral("#2563eb"));
    EXPECT_NEAR(fill(State::next, light).alphaF(), 0.45, 0.005);
    EXPECT_NEAR(fill(State::todo, dark).alphaF(), 0.16, 0.005);
    EXPECT_EQ(fill(State::off, dark).name(), QStringLiteral("#9f9fa9"));
    EXPECT_EQ(fill(State::failed, light).name(), QStringLiteral("#dc2626"));

    struct Case {
        SegmentLabel label;
        QColor colour;
    };
    const QColor white(Qt::white);
    const QColor foreground(0x09, 0x09, 0x0b);
    const QColor mutedForeground(0x71, 0x71, 0x7b);
    const Case cases[] = {
        {{State::next, true, false}, foreground},  {{State::running, true, true}, white},
        {{State::next, false, true}, foreground},  {{State::failed, false, true}, white},
        {{State::done, true, false}, white},
    };
    for (const Case &test : cases)
        EXPECT_EQ(test.label.colour(light), test.colour) << int(test.label.state) << test.label.now << test.label.full;
    // On the faint grey blocks the muted words take a deeper form of their
    // grey, which reads there; never the white of the coloured blocks.
    for (const SegmentLabel label :
         {SegmentLabel{State::todo, false, true}, SegmentLabel{State::off, false, true},
          SegmentLabel{State::todo, false, false}}) {
        const QColor colour = label.colour(light);
        EXPECT_LT(colour.lightnessF(), mutedForeground.lightnessF()) << int(label.state) << label.full;
        EXPECT_NEAR(colour.hslHueF(), mutedForeground.hslHueF(), 0.02) << int(label.state) << label.full;
    }
    EXPECT_EQ((SegmentLabel{State::running, true, true}.font().weight()), QFont::Bold);
    EXPECT_EQ((SegmentLabel{State::next, true, true}.font().weight()), QFont::DemiBold);
    EXPECT_EQ((SegmentLabel{State::done, false, true}.font().capitalization()), QFont::AllUppercase);
}

// Words on a segment, in every state, on the bar's segment or another, in
// a full bar or on a pill: 4.5:1 on the block as it lies over a card, light
// and dark.
TEST(StageBar, EverySegmentsWordsHoldFourAndAHalfToOneOnTheirBlock)
{
    for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
        const QPalette palette = Appearance::palette(scheme);
        for (const State state : {State::done, State::current, State::running, State::next, State::todo, State::off,
                                  State::failed})
            for (const bool now : {true, false})
                for (const bool full : {true, false}) {
                    const SegmentLabel label{state, now, full};
                    const QColor block = laidOver(fill(state, palette), LifecycleStyle::card.in(scheme));
                    EXPECT_GE(contrastRatio(label.colour(palette), block), 4.5)
                        << int(state) << " now " << now << " full " << full
                        << (scheme == ColourScheme::dark ? " in dark" : " in light");
                }
    }
}

TEST(PlanningStageBar, HighlightsOnlyTheFirstCurrentStep)
{
    using Segment = PlanningStageSegment;
    const std::vector<Segment> steps = {{"Idea", State::done, std::nullopt, false},
                                        {"Shape", State::running, std::string("Shaping · 2 questions"), true},
                                        {"Plan", State::todo, std::nullopt, true}};
    PlanningStageBar full(steps, StageBarForm::full);
    EXPECT_EQ(texts(full), (Texts{"Idea", "Shaping · 2 questions", "Plan"}));
    EXPECT_FALSE(full.pieces()[2]->piece().label.now) << "a second current step is drawn like any other";
    ASSERT_NE(full.pieces()[1]->pulse(), nullptr);
    EXPECT_TRUE(full.pieces()[1]->pulse()->active());
    EXPECT_EQ(full.accessibleName(), QStringLiteral("Stage: Shaping · 2 questions"));

    const std::vector<Segment> noneCurrent = {{"Idea", State::done, std::nullopt, false},
                                              {"Shape", State::todo, std::string("Shaping"), false}};
    EXPECT_EQ(PlanningStageBar::nowText(noneCurrent), "Shape");
    PlanningStageBar pill(noneCurrent, StageBarForm::compressed);
    EXPECT_EQ(texts(pill), Texts{"Shape"});
    EXPECT_EQ(pill.pieces()[0]->piece().label.state, State::done) << "no current step: the done fill";
    PlanningStageBar plain(noneCurrent, StageBarForm::full);
    for (const SegmentView *view : plain.pieces())
        EXPECT_FALSE(view->piece().label.now);
    EXPECT_EQ(PlanningStageBar::nowText({}), "");
}

} // namespace
} // namespace quorl
