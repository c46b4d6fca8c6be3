#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "platform/theme/symbols.h"
#include "support/user_input.h"
#include "widgets/cards/colour_swatches.h"
#include "workspace_kit/tab_count_badge.h"
#include "workspace_kit/workspace_navigation.h"

#include <QAccessible>
#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using S = WorkspaceSection;

std::vector<SectionTab *> tabsOf(QWidget *variant)
{
    std::vector<SectionTab *> tabs;
    for (QObject *child : variant->children())
        if (auto *tab = qobject_cast<SectionTab *>(child))
            tabs.push_back(tab);
    return tabs;
}

SectionTab *tabFor(const WorkspaceNavigation &strip, S section)
{
    for (SectionTab *tab : tabsOf(strip.variant(strip.shownVariant())))
        if (tab->section() == section)
            return tab;
    return nullptr;
}

TEST(WorkspaceNavigationTest, EverySectionHasASymbolInTheTable)
{
    for (S section : allWorkspaceSections()) {
        const std::string_view name = symbol(section);
        EXPECT_TRUE(SymbolTable::bundled().file(QString::fromUtf8(name.data(), qsizetype(name.size()))))
            << name;
    }
}

TEST(WorkspaceNavigationTest, ShowsTheWidestVariantThatFits)
{
    S section = S::home;
    WorkspaceNavigation strip(Binding<S>::to(section), {{S::planning, {3, 10, "3 open"}}}, Qt::black, Qt::white);
    std::vector<int> widths;
    for (int index = 0; index < WorkspaceNavigation::variantCount; ++index)
        widths.push_back(strip.variant(index)->sizeHint().width());
    ASSERT_TRUE(std::is_sorted(widths.rbegin(), widths.rend()));
    ASSERT_GT(widths[2], widths[3]);
    EXPECT_EQ(strip.sizeHint().width(), widths[0]);
    strip.show();
    const std::pair<int, int> cases[] = {
        {widths[0], 0}, {widths[0] - 1, 1}, {widths[2], 2}, {widths[2] - 1, 3}, {widths[3] - 40, 3}};
    for (const auto &[width, shown] : cases) {
        strip.resize(width, strip.sizeHint().height());
        EXPECT_EQ(strip.shownVariant(), shown) << width;
        EXPECT_TRUE(strip.variant(shown)->isVisibleTo(&strip));
    }
    // Three dividers: one before each group but the first.
    EXPECT_EQ(strip.variant(0)->children().size() - 1 - tabsOf(strip.variant(0)).size(), 3u);
    EXPECT_EQ(tabsOf(strip.variant(0)).size(), 9u);
}

TEST(WorkspaceNavigationTest, HighlightsTheModeAndWritesThroughTheBinding)
{
    S section = S::coverage;
    std::vector<S> written;
    Binding<S> refusing{[&] { return section; }, [&](S next) { written.push_back(next); }};
    WorkspaceNavigation strip(refusing, {}, Qt::black, Qt::white);
    strip.resize(strip.sizeHint());
    strip.show();
    EXPECT_TRUE(tabFor(strip, S::home)->isSelected());
    for (S none : {S::search, S::conversations, S::git, S::processes}) {
        section = none;
        for (SectionTab *tab : tabsOf(strip.variant(0)))
            EXPECT_FALSE(tab->isSelected()) << rawValue(none);
    }
    testing::mouseClick(tabFor(strip, S::tests), Qt::LeftButton);
    EXPECT_EQ(written, std::vector<S>{S::tests});
    // The owner refused: the highlight follows the selection, not the click.
    EXPECT_FALSE(tabFor(strip, S::tests)->isSelected());
    EXPECT_FALSE(tabFor(strip, S::tests)->isChecked());
    section = S::tests;
    testing::mouseClick(tabFor(strip, S::tests), Qt::LeftButton);
    EXPECT_TRUE(tabFor(strip, S::tests)->isChecked());
}

TEST(WorkspaceNavigationTest, AssistiveTechnologyReadsPageTabsWithTheSelectedOneAndCanChooseOne)
{
    S section = S::planning;
    WorkspaceNavigation strip(Binding<S>::to(section), {}, Qt::black, Qt::white);
    strip.resize(strip.sizeHint());
    strip.show();
    QAccessibleInterface *planning = QAccessible::queryAccessibleInterface(tabFor(strip, S::planning));
    QAccessibleInterface *tests = QAccessible::queryAccessibleInterface(tabFor(strip, S::tests));
    ASSERT_TRUE(planning && tests);
    EXPECT_EQ(planning->role(), QAccessible::PageTab);
    EXPECT_EQ(planning->text(QAccessible::Name), u"Planning"_s);
    EXPECT_TRUE(planning->state().selected);
    EXPECT_FALSE(planning->state().checkable) << "read as a tab, not a check box";
    EXPECT_FALSE(tests->state().selected);
    EXPECT_TRUE(tests->state().selectable);
    EXPECT_EQ(planning->parent()->role(), QAccessible::PageTabList);

    // Choosing the tab through its action goes where a click goes.
    ASSERT_NE(tests->actionInterface(), nullptr);
    tests->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(section, S::tests);
    EXPECT_TRUE(tests->state().selected);
    EXPECT_FALSE(planning->state().selected);
}

// On the blue project colour the tabs not chosen read at 3.1:1 at the
// strip's usual fade; they take as much more of the text colour as the
// project's colour needs, and no more where it reads.
TEST(WorkspaceNavigationTest, TabsNotChosenReadOnEveryProjectColour)
{
    S section = S::planning;
    for (const ColourSwatches::Swatch &swatch : ColourSwatches::swatches()) {
        const ProjectPalette palette(swatch.value);
        WorkspaceNavigation strip(Binding<S>::to(section), {}, palette.foreground, palette.background);
        SectionTab *chosen = tabFor(strip, S::planning);
        SectionTab *other = tabFor(strip, S::tests);
        ASSERT_TRUE(chosen && other);
        EXPECT_EQ(chosen->ink(), palette.foreground) << swatch.name;
        EXPECT_GE(contrastRatio(other->ink(), palette.background), 4.5) << swatch.name;
        EXPECT_LT(other->ink().alphaF(), palette.foreground.alphaF()) << swatch.name << ": still fainter";
    }
    const ProjectPalette standard;
    WorkspaceNavigation strip(Binding<S>::to(section), {}, standard.foreground, standard.background);
    const double usual = standard.foreground.alphaF() * SectionTab::inactiveOpacity;
    EXPECT_NEAR(tabFor(strip, S::tests)->ink().alphaF(), usual, 0.005) << "the standard header's fade reads as it is";
}

TEST(WorkspaceNavigationTest, BadgesShowLiveAmberElseTotalGrey)
{
    // The suites after this one run in the same process.
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char *name;
        S section;
        std::optional<TabCount> count;
        std::optional<TabCountShown> shown;
        QString tooltip;
    };
    const Case cases[] = {
        {"live on planning", S::planning, TabCount{3, 10, "3 open · 10 in all"}, TabCountShown{3, true},
         u"3 open · 10 in all"_s},
        {"principles are grey only", S::principles, TabCount{3, 10, "principles"}, TabCountShown{10, false},
         u"principles"_s},
        {"no live count", S::stories, TabCount{0, 10, "ten"}, TabCountShown{10, false}, u"ten"_s},
        {"only help", S::epics, TabCount{0, std::nullopt, "nothing yet"}, std::nullopt, u"nothing yet"_s},
        {"zero total", S::releases, TabCount{0, 0, "none"}, std::nullopt, u"none"_s},
        {"principles live without total", S::principles, TabCount{2, std::nullopt, "two"}, std::nullopt, u"two"_s},
        {"no count", S::tests, std::nullopt, std::nullopt, u"Tests"_s},
    };
    for (const Case &test : cases) {
        S section = S::home;
        WorkspaceNavigation::Counts counts;
        if (test.count)
            counts.emplace(test.section, *test.count);
        WorkspaceNavigation strip(Binding<S>::to(section), counts, Qt::black, Qt::white);
        SectionTab *tab = tabFor(strip, test.section);
        ASSERT_TRUE(tab) << test.name;
        EXPECT_EQ(tab->badge(), test.shown) << test.name;
        EXPECT_EQ(tab->toolTip(), test.tooltip) << test.name;
    }
    EXPECT_EQ(tabCountText(1234), u"1,234"_s);
    // The amber and the grey are fill colours: under the white figures they
    // take a deeper form of their hue.
    for (const bool live : {true, false}) {
        const QColor fill = tabCountBadgeFill({7, live});
        EXPECT_GE(contrastRatio(Qt::white, fill), 4.5) << live;
        EXPECT_NEAR(fill.hslHueF(), (live ? QColor(0xf5, 0x9e, 0x0b) : QColor(0xa2, 0x9c, 0x8f)).hslHueF(), 0.02)
            << live;
    }

    // The icon keeps room for a counted badge even where principles hide it.
    S section = S::home;
    WorkspaceNavigation counted(Binding<S>::to(section), {{S::principles, {2, std::nullopt, "two"}}}, Qt::black,
                                Qt::white);
    WorkspaceNavigation bare(Binding<S>::to(section), {}, Qt::black, Qt::white);
    const auto iconTab = [](const WorkspaceNavigation &strip) {
        for (SectionTab *tab : tabsOf(strip.variant(3)))
            if (tab->section() == S::principles)
                return tab->sizeHint().width();
        return 0;
    };
    EXPECT_GT(iconTab(counted), iconTab(bare));
}

class SessionNavigation : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(SessionNavigation, TheStripNavigatesTheSessionRefusalIncluded)
{
    auto root = makeRoot(false);
    AppModel *session = root->openSession(makeProject("shop"));
    ASSERT_TRUE(session);
    int reveals = 0;
    session->revealWorkspace = [&] { ++reveals; };
    WorkspaceNavigation strip(navigation(*session), {}, Qt::black, Qt::white);
    strip.resize(strip.sizeHint());
    strip.show();
    testing::mouseClick(tabFor(strip, S::tests), Qt::LeftButton);
    EXPECT_EQ(session->section(), S::tests);
    EXPECT_TRUE(tabFor(strip, S::tests)->isSelected());
    EXPECT_EQ(reveals, 1);

    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    navigation(*session).set(S::stories);
    testing::mouseClick(tabFor(strip, S::home), Qt::LeftButton);
    EXPECT_EQ(session->section(), S::tests);
    EXPECT_TRUE(tabFor(strip, S::tests)->isSelected());
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(session->issue(),
              "An edit to a pattern or principle has not saved; resolve it on its page before navigating.");
}

} // namespace
} // namespace quorl
