#include "lifecycle/models/input_kind_look.h"
#include "lifecycle/views/bars/priority_bars.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/input_kind_tint.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/appearance.h"
#include "platform/theme/symbols.h"
#include "support/user_input.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_animations.h"

#include <QAccessible>
#include <QPalette>
#include <QSignalSpy>

#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(LifecycleStyle, ResolvesEveryEntryInBothAppearances)
{
    struct Case {
        const char *name;
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {"background", 0xffffffff, 0xff09090b},   {"foreground", 0xff09090b, 0xfffafafa},
        {"card", 0xffffffff, 0xff18181b},         {"muted", 0xfff4f4f5, 0xff27272a},
        {"mutedForeground", 0xff71717b, 0xff9f9fa9}, {"border", 0xffe4e4e7, 0x1affffff},
        {"primary", 0xff18181b, 0xffe4e4e7},      {"onPrimary", 0xfffafafa, 0xff18181b},
        {"link", 0xff005dd1, 0xff55c2ff},         {"destructive", 0xffe7000b, 0xffff6467},
        {"pm", 0xff7c3aed, 0xffa78bfa},           {"amberStage", 0xffb45309, 0xfff59e0b},
        {"success", 0xff16a34a, 0xff16a34a},      {"amber", 0xfff59e0b, 0xfff59e0b},
        {"amberText", 0xffb45309, 0xfff58d3d},    {"amberLine", 0xffd97706, 0xffd97706},
        {"blue", 0xff3b82f6, 0xff3b82f6},         {"blueStrong", 0xff2563eb, 0xff2563eb},
        {"red", 0xffdc2626, 0xffdc2626},          {"violet", 0xff7c3aed, 0xff7c3aed},
        {"pmSolid", 0xff7c3aed, 0xff7c3aed},      {"segmentCurrent", 0xffd4a73a, 0xffd4a73a},
        {"header", 0xfff0e6d3, 0xfff0e6d3},       {"headerText", 0xd9000000, 0xd9000000},
        {"headerMuted", 0x8c000000, 0x8c000000},  {"headerActive", 0x14000000, 0x14000000},
        {"windowTint", 0x0df0e6d3, 0x0df0e6d3},   {"patternTone", 0xffeab308, 0xffeab308},
        {"principleTone", 0xff60a5fa, 0xff60a5fa},
    };
    const auto colours = LifecycleStyle::colours();
    ASSERT_EQ(colours.size(), std::size(cases));
    const QPalette light = Appearance::palette(ColourScheme::light);
    const QPalette dark = Appearance::palette(ColourScheme::dark);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].name);
        EXPECT_STREQ(colours[index].name, cases[index].name);
        EXPECT_EQ(colours[index].colour.in(light).rgba(), cases[index].light);
        EXPECT_EQ(colours[index].colour.in(dark).rgba(), cases[index].dark);
    }
    const QColor darkBorder = LifecycleStyle::border.in(dark);
    EXPECT_NEAR(darkBorder.alphaF(), 0.1, 0.003) << "a translucent white, not an opaque grey";
    EXPECT_NEAR(faded(darkBorder, 0.5).alphaF(), 0.05, 0.003);
}

TEST(LifecycleStyle, MarksInputKindsAndSetupPartsWithKnownSymbols)
{
    struct Case {
        InputKind kind;
        const char *symbol;
        const char *title;
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {InputKind::look, "eye", "Look", 0xffb45309, 0xfff59e0b},
        {InputKind::direction, "safari", "Direction", 0xff7c3aed, 0xffa78bfa},
        {InputKind::answer, "bubble.left", "Answer", 0xff2563eb, 0xff60a5fa},
        {InputKind::greenLight, "hand.raised", "Sign off", 0xff16a34a, 0xff16a34a},
        {InputKind::investigate, "magnifyingglass", "Investigate", 0xff71717b, 0xff9f9fa9},
        {InputKind::signOff, "signature", "Sign off", 0xff71717b, 0xff9f9fa9},
        {InputKind::housekeeping, "person.badge.gearshape", "Set up", 0xff7c3aed, 0xffa78bfa},
    };
    const QStringList known = SymbolTable::bundled().names();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.title);
        EXPECT_EQ(symbol(test.kind), QLatin1String(test.symbol));
        EXPECT_TRUE(known.contains(symbol(test.kind)));
        EXPECT_EQ(chipTitle(test.kind), QLatin1String(test.title));
        EXPECT_EQ(tint(tone(test.kind)).in(ColourScheme::light).rgba(), test.light);
        EXPECT_EQ(tint(tone(test.kind)).in(ColourScheme::dark).rgba(), test.dark);
    }
    const std::pair<SetupPart, const char *> parts[] = {
        {SetupPart::readme, "doc.richtext"}, {SetupPart::patterns, "doc.text"},
        {SetupPart::scopes, "square.grid.2x2"}, {SetupPart::tests, "checkmark.shield"},
        {SetupPart::surfaces, "macbook.and.iphone"}, {SetupPart::environments, "server.rack"},
        {SetupPart::scans, "magnifyingglass"}, {SetupPart::queue, "moon"},
    };
    for (const auto &[part, name] : parts) {
        EXPECT_EQ(symbol(part), QLatin1String(name));
        EXPECT_TRUE(known.contains(symbol(part))) << name;
    }
    EXPECT_TRUE(known.contains(QStringLiteral("checkmark")));
    EXPECT_TRUE(known.contains(QStringLiteral("exclamationmark.triangle")));
}

TEST(InputChip, ComposesItsText)
{
    struct Case {
        InputKind kind;
        std::optional<QString> surface;
        bool soon;
        std::optional<QString> word;
        const char *text;
    };
    const Case cases[] = {
        {InputKind::look, QStringLiteral("Pixel 8"), false, std::nullopt, "Look · Pixel 8"},
        {InputKind::answer, std::nullopt, true, QStringLiteral("Reply"), "Question"},
        {InputKind::answer, QStringLiteral("Safari"), true, QStringLiteral("Reply"), "Question · Safari"},
        {InputKind::direction, std::nullopt, false, QStringLiteral("Choose"), "Choose"},
        {InputKind::housekeeping, QStringLiteral("tests"), false, std::nullopt, "Set up · tests"},
        {InputKind::greenLight, std::nullopt, false, std::nullopt, "Sign off"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(InputChip::text(test.kind, test.surface, test.soon, test.word), QString::fromUtf8(test.text));

    const InputChipModel chip{InputKind::look, "Pixel 8", QUuid::createUuid(), false, std::nullopt};
    EXPECT_EQ(InputChip::text(chip), QStringLiteral("Look · Pixel 8"));
    InputChipModel soon = chip;
    soon.soon = true;
    InputChipModel worded = chip;
    worded.word = "Check";
    EXPECT_NE(chip, soon);
    EXPECT_NE(chip, worded);
    const std::unordered_set<InputChipModel> set = {chip, soon, worded, chip};
    EXPECT_EQ(set.size(), 3u);
}

// A chip that opens its input opens it from the keyboard as from the
// mouse: Tab reaches it, and Return, Enter or Space opens it; a bare chip
// is no stop on the way.
TEST(InputChipButton, OpensItsInputOnlyWithAnIdAndAnOpener)
{
    const QUuid input = QUuid::createUuid();
    struct Case {
        const char *name;
        std::optional<QUuid> input;
        bool opener;
        bool clickable;
        const char *help;
    };
    const Case cases[] = {
        {"id and opener", input, true, true, "Open: Look · Pixel 8"},
        {"id without opener", input, false, false, "Look · Pixel 8"},
        {"opener without id", std::nullopt, true, false, "Look · Pixel 8"},
        {"neither", std::nullopt, false, false, "Look · Pixel 8"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<QUuid> opened;
        InputChipButton::Opener open;
        if (test.opener)
            open = [&opened](const QUuid &id) { opened.push_back(id); };
        InputChipButton button({InputKind::look, "Pixel 8", test.input, false, std::nullopt}, false, std::nullopt,
                               open);
        button.resize(button.sizeHint());
        button.show();
        EXPECT_EQ(button.clickable(), test.clickable);
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(test.help));
        testing::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(opened, test.clickable ? std::vector<QUuid>{input} : std::vector<QUuid>{});
        EXPECT_EQ(bool(button.focusPolicy() & Qt::TabFocus), test.clickable);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            testing::keyClick(&button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(opened, test.clickable ? std::vector<QUuid>(4, input) : std::vector<QUuid>{});
        // Assistive technology reads a button, whose press opens it too.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&button);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role() == QAccessible::Button, test.clickable);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(test.help));
        if (test.clickable) {
            read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(opened.size(), 5u);
        }
    }
    InputChipButton noSurface({InputKind::answer, std::nullopt, input, false, std::nullopt}, true, 163.2,
                              [](const QUuid &) {});
    EXPECT_EQ(noSurface.toolTip(), QStringLiteral("Open: Answer"));
}

TEST(InputChip, KeepsWithinItsMostWidth)
{
    const QString surface = QStringLiteral("the staging browser profile of the shop");
    InputChip free(InputKind::look, surface, false, std::nullopt, false, std::nullopt);
    free.resize(free.sizeHint());
    EXPECT_EQ(free.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(free.shownText(), free.look().text) << "without a most width it never truncates";
    EXPECT_EQ(free.height(), 20);

    InputChip narrow(InputKind::look, surface, true, 120.0, false, std::nullopt);
    narrow.resize(std::min(narrow.sizeHint().width(), narrow.maximumWidth()), narrow.height());
    EXPECT_LE(narrow.width(), 120);
    EXPECT_TRUE(narrow.shownText().endsWith(QChar(0x2026))) << narrow.shownText().toStdString();
    EXPECT_EQ(narrow.height(), 18);
    EXPECT_EQ(narrow.accessibleName(), QStringLiteral("Look · ") + surface);
}

TEST(StatusPill, SizesByLargeAndMarksOnlyWorking)
{
    for (const StatusTone tone : {StatusTone::plain, StatusTone::ready, StatusTone::moving, StatusTone::next,
                                  StatusTone::done, StatusTone::you, StatusTone::working}) {
        StatusPill pill(QStringLiteral("Building"), tone, false);
        EXPECT_EQ(pill.mark() != nullptr, tone == StatusTone::working) << int(tone);
    }
    StatusPill small(QStringLiteral("Ready"), StatusTone::ready, false);
    StatusPill large(QStringLiteral("Ready"), StatusTone::ready, true);
    EXPECT_EQ(small.height(), 18);
    EXPECT_EQ(large.height(), 29);
    EXPECT_EQ(small.look().padding, 7);
    EXPECT_EQ(large.look().padding, 12);
    EXPECT_DOUBLE_EQ(small.look().font.pointSizeF(), QuorlTheme::font(10.5, QFont::DemiBold).pointSizeF());

    const ToneColours working = toneColours(StatusTone::working);
    EXPECT_EQ(working.text.light, LifecycleStyle::blueStrong.light);
    EXPECT_EQ(working.fill.light, LifecycleStyle::blue.light) << "the working fill is the plain blue";
    StatusPill pill(QStringLiteral("Building"), StatusTone::working, false);
    EXPECT_EQ(pill.mark()->size(), QSize(6, 6));
    EXPECT_TRUE(pill.mark()->blink().active());
}

TEST(PriorityBars, FillsAsManyBarsAsTheLevel)
{
    struct Case {
        ItemPriority priority;
        QRgb filled;
        int level;
    };
    const Case cases[] = {
        {ItemPriority::low, 0xff3b82f6, 1},
        {ItemPriority::normal, 0xfff59e0b, 2},
        {ItemPriority::high, 0xffef4444, 3},
    };
    for (const Case &test : cases) {
        PriorityBars bars(test.priority);
        bars.setPalette(Appearance::palette(ColourScheme::light));
        EXPECT_EQ(bars.size(), QSize(12, 11));
        for (int bar = 0; bar < 3; ++bar) {
            const QColor colour = bars.barColour(bar);
            if (bar < test.level)
                EXPECT_EQ(colour.rgba(), test.filled) << bar;
            else
                EXPECT_NEAR(colour.alphaF(), 0.28, 0.005) << bar;
        }
    }
    PriorityBars unsorted(ItemPriority::unsorted);
    EXPECT_EQ(unsorted.size(), QSize(0, 0));
    EXPECT_EQ(PriorityBars(ItemPriority::high).accessibleName(), QStringLiteral("Priority high"));
}

TEST(Chips, OutlineAndColourByWarningAndKind)
{
    FactChip plain(QStringLiteral("3 tests"), {}, false);
    FactChip warning(QStringLiteral("no test"), QStringLiteral("exclamationmark.triangle"), true);
    EXPECT_EQ(plain.look().colour.light, LifecycleStyle::mutedForeground.light);
    EXPECT_EQ(plain.look().outline->light, LifecycleStyle::border.light);
    EXPECT_EQ(warning.look().colour.light, LifecycleStyle::amberText.light) << "the words in the amber of text";
    EXPECT_EQ(warning.look().outline->light, LifecycleStyle::amberLine.light);
    EXPECT_EQ(warning.look().outlineOpacity, 0.5);
    EXPECT_LT(plain.sizeHint().width(), FactChip(QStringLiteral("3 tests"), QStringLiteral("eye"), false).sizeHint().width())
        << "without a symbol there is no room for one";
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum) << "a fact chip may be narrowed";

    KindTag tag(QStringLiteral("Browser"));
    LifecycleParts::AttentionChip attention(QStringLiteral("Waiting on you"), QStringLiteral("hand.raised"));
    EXPECT_EQ(tag.height(), 18);
    EXPECT_EQ(attention.height(), 18);
    EXPECT_EQ(attention.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed) << "it keeps its full width";
    EXPECT_FALSE(attention.look().fill.has_value()) << "transparent inside";
}

} // namespace
} // namespace quorl
