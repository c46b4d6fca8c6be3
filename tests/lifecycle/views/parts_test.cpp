#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/appearance.h"
#include "platform/views/project_manager_action.h"
#include "support/user_input.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/cards/card_surface.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/facts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using LifecycleParts::ButtonLook;

TEST(Facts, ShowsMutedFactsAsADashAndCodeInTheMonospacedFace)
{
    struct Case {
        const char *name;
        LifecycleFact fact;
        const char *shown;
        bool monospaced;
        double size;
        QRgb colour;
    };
    const Case cases[] = {
        {"plain", {"Address", "http://localhost:3000", std::nullopt, false, false, std::nullopt},
         "http://localhost:3000", false, 14.4, 0xff09090b},
        {"code", {"Install", "npm ci", std::nullopt, true, false, std::nullopt}, "npm ci", true, 11.5, 0xff09090b},
        {"muted with text", {"Stop", "kill", std::nullopt, false, true, std::nullopt}, "—", false, 14.4, 0xff71717b},
        {"muted wins over code", {"Setup", "", std::nullopt, true, true, std::nullopt}, "—", false, 14.4,
         0xff71717b},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        LifecycleParts::FactValue value(test.fact);
        value.setPalette(Appearance::palette(ColourScheme::light));
        QLabel &label = value.value();
        EXPECT_EQ(label.text(), QString::fromUtf8(test.shown));
        EXPECT_EQ(label.font().family(), QuorlTheme::font(test.size, QFont::Normal, test.monospaced).family());
        EXPECT_DOUBLE_EQ(label.font().pointSizeF(), QuorlTheme::font(test.size).pointSizeF());
        EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), test.colour);
        EXPECT_TRUE(label.textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(label.wordWrap());
    }
    const LifecycleFact noted{"Runs", "4", std::nullopt, false, false, std::string("last today")};
    LifecycleFact emptyNote = noted;
    emptyNote.note = "";
    EXPECT_NE(noted, emptyNote) << "an absent note and an empty one differ";
    EXPECT_EQ(noted, (LifecycleFact{"Runs", "4", std::nullopt, false, false, std::string("last today")}));
    EXPECT_EQ(noted.id(), "Runs");
}

TEST(Facts, WrapsLongLabelsInsideTheirColumn)
{
    const std::vector<LifecycleFact> facts = {
        {"Stop command of the staging environment", "make stop", std::nullopt, true, false, std::nullopt},
        {"Address", "http://localhost:3000", std::string("globe"), true, false, std::string("(open)")},
    };
    LifecycleParts::Facts grid(facts, 90);
    grid.resize(420, grid.sizeHint().height());
    grid.show();
    auto *label = grid.findChild<QLabel *>(QStringLiteral("Stop command of the staging environment"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), 90);
    EXPECT_GT(label->height(), QFontMetrics(label->font()).height() * 2 - 2) << "wrapped, not widened";
    LifecycleParts::Facts empty({}, 90);
    EXPECT_EQ(empty.sizeHint().height(), 0);
}

// The button drawn in one state, for reading its pixels.
QImage drawnButton(QPushButton &button)
{
    button.resize(button.sizeHint());
    return button.grab().toImage();
}

TEST(ButtonLooks, SizeAndFadeByTheirTables)
{
    QPushButton regular(QStringLiteral("Approve"));
    QPushButton small(QStringLiteral("Approve"));
    (new ButtonLook(ButtonLook::Size::regular, false))->apply(regular);
    (new ButtonLook(ButtonLook::Size::small, false))->apply(small);
    EXPECT_EQ(regular.sizeHint().height(), 31);
    EXPECT_EQ(small.sizeHint().height(), 26);
    EXPECT_EQ(regular.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    QPushButton good(QStringLiteral("Ship"));
    good.setPalette(Appearance::palette(ColourScheme::light));
    (new ButtonLook(ButtonLook::Size::regular, true))->apply(good);
    const QRgb enabledFill = drawnButton(good).pixel(4, 15);
    good.setEnabled(false);
    const QRgb disabledFill = drawnButton(good).pixel(4, 15);
    good.show();
    // The success green deepened so the white words read on it.
    EXPECT_EQ(QColor(enabledFill).name(), QStringLiteral("#12883e"));
    EXPECT_NE(disabledFill, enabledFill) << "a disabled button is drawn at half opacity";
    int clicks = 0;
    QObject::connect(&good, &QPushButton::clicked, [&clicks] { ++clicks; });
    testing::mouseClick(&good, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    const auto *look = qobject_cast<ButtonLook *>(good.style());
    ASSERT_NE(look, nullptr);
    const QPalette light = Appearance::palette(ColourScheme::light);
    EXPECT_LT(look->paint(light, {true, false}).fill.lightnessF(), look->paint(light, {false, false}).fill.lightnessF())
        << "pressed, deeper still";
    const ButtonLook plain(ButtonLook::Size::small, false);
    EXPECT_EQ(plain.paint(light, {false, false}).fill.alpha(), 0) << "clear until pressed";
    EXPECT_NEAR(plain.paint(light, {true, false}).fill.alphaF(), 0.6, 0.005);
}

TEST(ButtonLooks, PaintVerdictsAndIconButtonsByState)
{
    const QPalette light = Appearance::palette(ColourScheme::light);
    const QPalette dark = Appearance::palette(ColourScheme::dark);
    struct Case {
        VerdictButtonStyle::Style style;
        QRgb label;
        QRgb outline;
        int restingAlpha;
    };
    const Case cases[] = {
        {VerdictButtonStyle::Style::plain, 0xfffafafa, 0x1affffff, 0},
        {VerdictButtonStyle::Style::good, 0xffffffff, 0xff12883e, 255},
        {VerdictButtonStyle::Style::primary, 0xff18181b, 0xffe4e4e7, 255},
    };
    for (const Case &test : cases) {
        const VerdictButtonStyle style(test.style);
        const ButtonPaint resting = style.paint(dark, {false, false});
        EXPECT_EQ(resting.label.rgba(), test.label);
        EXPECT_EQ(resting.outline.rgba(), test.outline);
        EXPECT_EQ(resting.fill.alpha(), test.restingAlpha);
        EXPECT_GT(style.paint(dark, {true, false}).fill.alpha(), 0) << "pressed shows a fill";
        EXPECT_DOUBLE_EQ(resting.paddingX, 16.8);
    }
    QPushButton verdict(QStringLiteral("Sign off"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(verdict);
    const int textHeight = int(QFontMetricsF(QuorlTheme::font(15.6, QFont::Medium)).height() + 14.4 + 0.5);
    EXPECT_EQ(verdict.sizeHint().height(), textHeight);

    const IconButtonStyle icon;
    EXPECT_EQ(icon.paint(light, {false, false}).fill.alpha(), 0) << "never hovered, no background";
    EXPECT_NEAR(icon.paint(light, {false, true}).fill.alphaF(), 0.6, 0.005);
    EXPECT_EQ(icon.paint(light, {false, true}).label.rgba(), 0xff09090b);
    EXPECT_EQ(icon.paint(light, {false, false}).label.rgba(), 0xff71717b);
    QPushButton close;
    close.setIcon(QIcon(QPixmap(12, 12)));
    (new IconButtonStyle)->apply(close);
    EXPECT_EQ(close.sizeHint(), QSize(34, 34));
    EXPECT_TRUE(close.testAttribute(Qt::WA_Hover));
}

TEST(CardSurface, HighlightsOnceWhetherHoveredOrAsked)
{
    for (const bool lean : {true, false}) {
        auto *line = new QLabel(QStringLiteral("Story"));
        line->setFixedHeight(20);
        LifecycleParts::CardSurface card(line, lean, false);
        EXPECT_EQ(card.sizeHint().height(), 20 + (lean ? 12 : 21)) << lean;
    }
    LifecycleParts::CardSurface card(new QLabel(QStringLiteral("Story")), false, true);
    card.resize(200, 40);
    card.setPalette(Appearance::palette(ColourScheme::light));
    card.show();
    const QRgb highlighted = card.grab().toImage().pixel(100, 3);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.hovered());
    EXPECT_EQ(card.grab().toImage().pixel(100, 3), highlighted) << "one highlight layer, never two";
    card.setHighlighted(false);
    EXPECT_TRUE(card.shownHighlighted());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.shownHighlighted());
    EXPECT_NE(card.grab().toImage().pixel(100, 3), highlighted);
}

TEST(LifecycleRecordIssue, FillsThePageWithASelectableReason)
{
    LifecycleRecordIssue issue(QStringLiteral("The record could not be read: the disk is full."));
    issue.setPalette(Appearance::palette(ColourScheme::dark));
    issue.resize(600, 400);
    issue.show();
    EXPECT_EQ(issue.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(issue.text().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(issue.text().palette().color(QPalette::WindowText).rgba(), 0xffff6467u);
    EXPECT_EQ(issue.text().geometry().topLeft(), QPoint(29, 29));
    EXPECT_EQ(issue.grab().toImage().pixel(590, 390), 0xff09090bu);
}

TEST(ProjectManagerCommand, HandsItsRequestUnchangedToTheNearestHostAndOutsideOneDoesNothing)
{
    std::vector<std::optional<std::string>> asked;
    QWidget host;
    ProjectManagerAction action;
    action.run = [&asked](const std::optional<std::string> &request) { asked.push_back(request); };
    setProjectManagerAction(&host, action);
    auto *inner = new QWidget(&host);

    for (const char *request : {"Review Services: is anything running?", "  spaced  ", ""}) {
        auto *button = new ProjectManagerCommand(QStringLiteral("Review"), QString::fromUtf8(request), false, inner);
        EXPECT_EQ(button->toolTip().toStdString(), std::string("Ask the project manager: ") + request);
        button->click();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), std::optional<std::string>(request)) << "'" << request << "'";
    }
    EXPECT_EQ(asked.size(), 3u);

    // Made before it was placed, it still finds the host it ends up under.
    ProjectManagerCommand late(QStringLiteral("Review"), QStringLiteral("Later"), false);
    late.click();
    EXPECT_EQ(asked.size(), 3u) << "outside a host nothing is asked";
    late.setParent(inner);
    late.click();
    EXPECT_EQ(asked.back(), std::optional<std::string>("Later"));
    late.setParent(nullptr);

    // The big form only grows the text and its padding.
    ProjectManagerCommand small(QStringLiteral("Set up"), QStringLiteral("x"), false);
    ProjectManagerCommand big(QStringLiteral("Set up"), QStringLiteral("x"), true);
    EXPECT_DOUBLE_EQ(small.font().pointSizeF() * 15.6 / 12, big.font().pointSizeF());
    EXPECT_GT(big.sizeHint().width(), small.sizeHint().width());
    EXPECT_EQ(small.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(ProjectManagerSetUp, GoesThroughTheSetupStageWhenOfferedElseSendsTheRequest)
{
    std::vector<std::optional<std::string>> asked;
    std::vector<std::optional<SetupPart>> staged;
    QWidget staging;
    ProjectManagerAction both;
    both.run = [&asked](const std::optional<std::string> &request) { asked.push_back(request); };
    both.stage = [&staged](const std::optional<SetupPart> &part) { staged.push_back(part); };
    setProjectManagerAction(&staging, both);
    for (const std::optional<SetupPart> part : {std::optional<SetupPart>(SetupPart::tests), std::optional<SetupPart>()}) {
        ProjectManagerSetUp button(QStringLiteral("Set up tests"), part, true, &staging);
        button.click();
        ASSERT_FALSE(staged.empty());
        EXPECT_EQ(staged.back(), part) << "passed unchanged, absent included";
    }
    EXPECT_TRUE(asked.empty()) << "with a stage, run is never called";

    QWidget running;
    ProjectManagerAction runOnly;
    runOnly.run = both.run;
    setProjectManagerAction(&running, runOnly);
    const std::pair<std::optional<SetupPart>, const char *> cases[] = {
        {std::nullopt, "Set up this project: first contact, from the start."},
        {SetupPart::surfaces, "Set up this project. Start at surfaces."},
    };
    for (const auto &[part, request] : cases) {
        ProjectManagerSetUp button(QStringLiteral("Set up"), part, false, &running);
        EXPECT_EQ(button.toolTip().toStdString(), std::string("Ask the project manager: ") + request)
            << "the tooltip names what the click sends";
        button.click();
        EXPECT_EQ(asked.back(), std::optional<std::string>(request));
    }

    ProjectManagerSetUp outside(QStringLiteral("Set up"), std::nullopt, false);
    outside.click();
    EXPECT_EQ(asked.size(), 2u) << "outside a host nothing is asked";
}

} // namespace
} // namespace quorl
