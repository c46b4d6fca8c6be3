#include "governance/views/governance_hero.h"
#include "support/user_input.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QString heroText(const GovernanceHero &hero, const char *name)
{
    auto *label = hero.findChild<ThemedLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST(GovernanceHeroTest, TheCountLineAndTextsFollowTheKindAndTheCount)
{
    struct Case {
        GovernanceKind kind;
        int count;
        const char *noun;
    };
    const Case cases[] = {
        {GovernanceKind::patterns, 0, "patterns"},    {GovernanceKind::patterns, 1, "pattern"},
        {GovernanceKind::patterns, 2, "patterns"},    {GovernanceKind::principles, 0, "principles"},
        {GovernanceKind::principles, 1, "principle"}, {GovernanceKind::principles, 23, "principles"},
    };
    for (const Case &test : cases) {
        const GovernanceHero hero(test.kind, test.count, {}, {});
        EXPECT_EQ(heroText(hero, "heroCount"), QString::number(test.count));
        EXPECT_EQ(heroText(hero, "heroNoun"), QString::fromLatin1(test.noun)) << test.count;
        EXPECT_EQ(heroText(hero, "heroTitle"), test.kind == GovernanceKind::patterns ? QStringLiteral("Reusable Patterns")
                                                                                      : QStringLiteral("Project Principles"));
        // A hero made for another count and handed this one reads the same.
        for (const int before : {0, 1, 5}) {
            GovernanceHero changed(test.kind, before, {}, {});
            changed.setCount(test.count);
            EXPECT_EQ(heroText(changed, "heroCount"), QString::number(test.count)) << before;
            EXPECT_EQ(heroText(changed, "heroNoun"), QString::fromLatin1(test.noun)) << before << " to " << test.count;
        }
    }
}

TEST(GovernanceHeroTest, TheTileShowsWithoutAnActionAndTheAuditCardOnlyWithOne)
{
    int coverage = 0;
    int audits = 0;
    GovernanceHero withBoth(GovernanceKind::patterns, 3, [&coverage] { ++coverage; }, [&audits] { ++audits; });
    withBoth.resize(900, 150);
    withBoth.show();
    testing::mouseClick(withBoth.coverageTile(), Qt::LeftButton);
    EXPECT_EQ(coverage, 1);
    ASSERT_NE(withBoth.auditCard(), nullptr);
    auto *details = withBoth.auditCard()->findChild<QPushButton *>(QStringLiteral("seeDetails"));
    ASSERT_NE(details, nullptr);
    details->click();
    EXPECT_EQ(audits, 1);

    GovernanceHero bare(GovernanceKind::principles, 3, {}, {});
    bare.resize(900, 150);
    bare.show();
    EXPECT_EQ(bare.auditCard(), nullptr);
    EXPECT_TRUE(bare.coverageTile()->isVisible());
    EXPECT_EQ(bare.coverageTile()->size(), QSize(GovernanceHero::tileWidth, GovernanceHero::tileHeight));
    testing::mouseClick(bare.coverageTile(), Qt::LeftButton);
    // Without the card the title block takes the freed width.
    auto *title = bare.findChild<ThemedLabel *>(QStringLiteral("heroSubtitle"));
    auto *titleWithCard = withBoth.findChild<ThemedLabel *>(QStringLiteral("heroSubtitle"));
    ASSERT_TRUE(title && titleWithCard);
    EXPECT_GT(title->width(), titleWithCard->width() + GovernanceHero::auditWidth / 2);
}

TEST(GovernanceHeroTest, TheTileTakesTheKindsTone)
{
    const auto tileImage = [](GovernanceKind kind) {
        GovernanceHero hero(kind, 1, {}, {});
        hero.resize(600, 130);
        QImage image(hero.coverageTile()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        hero.coverageTile()->render(&image);
        return image;
    };
    const QImage patterns = tileImage(GovernanceKind::patterns);
    const QImage principles = tileImage(GovernanceKind::principles);
    const QPoint inside(GovernanceHero::tileWidth / 2, 6);
    EXPECT_NE(patterns.pixel(inside), principles.pixel(inside));
    EXPECT_NE(patterns.pixel(inside), QColor(Qt::white).rgb()) << "the tile is washed in its tone";
}

} // namespace
} // namespace quorl
