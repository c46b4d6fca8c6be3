#include "core/processes/cancellation_token.h"
#include "governance/views/governance_paper_card.h"
#include "governance/views/governance_paper_shape.h"
#include "platform/theme/appearance.h"
#include "platform/theme/colour_scheme.h"
#include "platform/theme/quorl_theme.h"
#include "registry/registry_library.h"
#include "registry/registry_library_fixture.h"
#include "registry/views/registry_sync_badge.h"
#include "support/run_task.h"
#include "support/user_input.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Warning = GovernancePaperCard::Warning;

constexpr int paperCardWidth = 320;

GovernanceItem paperItem(GovernanceKind kind = GovernanceKind::patterns)
{
    GovernanceItem item;
    item.url = "/srv/shop/.quorl/patterns/errors.md";
    item.kind = kind;
    item.name = "Errors carry a reason";
    item.summary = "Every failure says what went wrong.";
    item.match = "HTTP handlers";
    item.globs = {"src/api/**"};
    return item;
}

// A card at the width a page column gives it.
std::unique_ptr<GovernancePaperCard> paperCard(const GovernanceItem &item, bool compact = false,
                                               GovernancePaperCard::Action action = {})
{
    auto card = std::make_unique<GovernancePaperCard>(item, nullptr, compact, std::move(action));
    card->resize(paperCardWidth, card->heightForWidth(paperCardWidth));
    return card;
}

TEST(GovernancePaperShapeTest, CutsTheTopRightCornerEighteenPointsAlongEachEdge)
{
    const QRectF rect(10, 20, 100, 50);
    const QPainterPath outline = GovernancePaperShape::path(rect);
    const std::vector<QPointF> corners = {{10, 20}, {92, 20}, {110, 38}, {110, 70}, {10, 70}};
    ASSERT_GE(outline.elementCount(), int(corners.size()));
    for (int index = 0; index < int(corners.size()); ++index)
        EXPECT_EQ(QPointF(outline.elementAt(index)), corners[std::size_t(index)]) << index;
    EXPECT_FALSE(outline.contains(QPointF(108, 22)));
    EXPECT_TRUE(outline.contains(QPointF(90, 22)));

    // The flap fills exactly the half of the corner square the cut keeps.
    const QPainterPath flap = GovernancePaperShape::fold(rect);
    EXPECT_EQ(QPointF(flap.elementAt(0)), QPointF(92, 20));
    EXPECT_EQ(QPointF(flap.elementAt(1)), QPointF(110, 38));
    EXPECT_EQ(QPointF(flap.elementAt(2)), QPointF(92, 38));
    EXPECT_TRUE(flap.contains(QPointF(94, 36)));
    EXPECT_FALSE(flap.contains(QPointF(108, 22)));
}

TEST(GovernancePaperCardTest, TheMetaRowShowsTheBadgeVersionMatchAndWarningByItem)
{
    struct Case {
        const char *name;
        GovernanceKind kind;
        std::string match;
        std::vector<std::string> globs;
        std::int64_t contentMatches;
        std::int64_t version;
        const char *matchText;
        Warning warning;
        const char *tip;
    };
    const Case cases[] = {
        {"no match, three globs", GovernanceKind::patterns, "", {"a", "b", "c"}, 0, 1, "3 globs",
         Warning::missingDescription, "Missing match description"},
        {"no match, no globs", GovernanceKind::patterns, "", {}, 0, 1, "0 globs", Warning::missingDescription,
         "Missing match description"},
        {"one glob, no match", GovernanceKind::principles, "", {"a"}, 0, 1, "1 globs", Warning::missingDescription,
         "Missing match description"},
        {"match, no criteria", GovernanceKind::principles, "Views", {}, 0, 2, "Views", Warning::missingCriteria,
         "Missing match criteria"},
        {"match and a glob", GovernanceKind::principles, "Views", {"src/**"}, 0, 1, "Views", Warning::none, ""},
        {"match and a content string", GovernanceKind::patterns, "Views", {}, 1, 12, "Views", Warning::none, ""},
    };
    for (const Case &test : cases) {
        GovernanceItem item = paperItem(test.kind);
        item.match = test.match;
        item.globs = test.globs;
        item.contentMatchCount = test.contentMatches;
        item.version = test.version;
        const auto card = paperCard(item);
        const GovernancePaperCard::Arrangement arranged = card->arrange(paperCardWidth);
        EXPECT_EQ(arranged.matchShown, QString::fromUtf8(test.matchText)) << test.name;
        EXPECT_EQ(GovernancePaperCard::warning(item), test.warning) << test.name;
        EXPECT_EQ(arranged.warning.isEmpty(), test.warning == Warning::none) << test.name;
        if (test.warning != Warning::none) {
            EXPECT_EQ(card->toolTipAt(arranged.warning.center().toPoint()), QString::fromUtf8(test.tip)) << test.name;
        }
        EXPECT_EQ(GovernancePaperCard::versionText(item), QStringLiteral("v") + QString::number(test.version));
        // A principle never shows a badge, whatever its frontmatter links.
        EXPECT_EQ(card->syncBadge() != nullptr, test.kind == GovernanceKind::patterns) << test.name;
    }

    GovernanceItem linkedPrinciple = paperItem(GovernanceKind::principles);
    linkedPrinciple.registryID = "p1";
    EXPECT_EQ(paperCard(linkedPrinciple)->syncBadge(), nullptr);
    GovernanceItem linkedPattern = paperItem();
    linkedPattern.registryID = "p1";
    ASSERT_NE(paperCard(linkedPattern)->syncBadge(), nullptr);
    EXPECT_EQ(paperCard(linkedPattern)->syncBadge()->state(), PatternSyncState::unchecked);
    EXPECT_EQ(paperCard(paperItem())->syncBadge()->state(), PatternSyncState::local);
}

TEST(GovernancePaperCardTest, TheCategoriesLineShowsTwoLabelsAndCountsTheRest)
{
    struct Case {
        std::vector<std::string> categories;
        const char *text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"backend:api-design"}, "API Design"},
        {{"backend:api-design", "data:validation"}, "API Design \u00b7 Validation"},
        {{"backend:api-design", "data:validation", "ops:logging", "frontend:error-handling", "team:own-words"},
         "API Design \u00b7 Validation \u00b7 +3"},
        {{"team:own-words", "backend:api-design", "data:validation"}, "team:own-words \u00b7 API Design \u00b7 +1"},
    };
    for (const Case &test : cases) {
        GovernanceItem item = paperItem();
        item.categories = test.categories;
        const auto card = paperCard(item);
        const GovernancePaperCard::Arrangement arranged = card->arrange(paperCardWidth);
        EXPECT_EQ(arranged.categoriesShown, QString::fromUtf8(test.text));
        EXPECT_EQ(arranged.categories.isEmpty(), test.categories.empty());
        if (!test.categories.empty()) {
            EXPECT_DOUBLE_EQ(arranged.categories.top(), arranged.meta.bottom() + GovernancePaperCard::spacing);
        }
    }
}

TEST(GovernancePaperCardTest, LongTextsWrapOrStopWhereTheirPartsSay)
{
    const int margins = GovernancePaperCard::shadowMargins.top() + GovernancePaperCard::shadowMargins.bottom();
    const GovernanceItem plain = paperItem();
    const GovernancePaperCard::Arrangement rest = paperCard(plain)->arrange(paperCardWidth);
    EXPECT_EQ(rest.titleLines.size(), 1);
    EXPECT_EQ(paperCard(plain)->heightForWidth(paperCardWidth), GovernancePaperCard::minimumPaperHeight + margins);

    // No summary leaves no gap: the meta row follows the title.
    GovernanceItem unsummarised = plain;
    unsummarised.summary.clear();
    const GovernancePaperCard::Arrangement bare = paperCard(unsummarised)->arrange(paperCardWidth);
    EXPECT_TRUE(bare.summary.isEmpty());
    EXPECT_DOUBLE_EQ(bare.meta.top(), bare.title.bottom() + GovernancePaperCard::spacing);
    EXPECT_DOUBLE_EQ(rest.summary.top(), rest.title.bottom() + GovernancePaperCard::spacing);

    GovernanceItem wordy = plain;
    wordy.name = "Errors that reach the person carry a reason, a next step and the name of the file they came from";
    wordy.summary = std::string(40, 'x') + " " + "Every failure that reaches the person says what went wrong, why it "
                                                 "went wrong, what to do next and where to read more about it.";
    wordy.match = "HTTP handlers, form submissions, background jobs, the importer and every command-line tool";
    wordy.globs.clear();
    const auto wordyCard = paperCard(wordy);
    const GovernancePaperCard::Arrangement arranged = wordyCard->arrange(paperCardWidth);
    EXPECT_GT(arranged.titleLines.size(), 1);
    EXPECT_EQ(arranged.titleLines.join(QLatin1Char(' ')).simplified(), QString::fromStdString(wordy.name));
    EXPECT_GT(wordyCard->heightForWidth(paperCardWidth), GovernancePaperCard::minimumPaperHeight + margins);
    ASSERT_EQ(arranged.summaryLines.size(), 2);
    EXPECT_TRUE(arranged.summaryLines.back().endsWith(QChar(0x2026)));
    EXPECT_TRUE(arranged.matchShown.endsWith(QChar(0x2026)));
    // The warning mark stays at the trailing end, clear of the cut corner.
    ASSERT_FALSE(arranged.warning.isEmpty());
    EXPECT_LE(arranged.match.right(), arranged.warning.left());
    EXPECT_LE(arranged.warning.right(), arranged.paper.right() - 22 + 0.01);
    EXPECT_GE(arranged.warning.left(), arranged.paper.left());
}

// A name or description from someone else's file may be one line of
// megabytes: wrapping it at words would freeze the page, so it is wrapped
// anywhere, each line filled to the width, and no character is lost.
TEST(GovernancePaperCardTest, ALineTooLongForWordsWrapsAnywhereAndKeepsEveryCharacter)
{
    // Words of ten letters: wrapped at words, every line would end on a space.
    std::string words;
    while (words.size() <= 300 * 1024)
        words += "abcdefghij ";
    const std::string spaceless(300 * 1024, 'x');
    GovernanceItem item = paperItem();
    item.name = words;
    item.summary = spaceless;
    item.match = spaceless;
    const GovernancePaperCard::Arrangement arranged = paperCard(item)->arrange(paperCardWidth);

    ASSERT_GT(arranged.titleLines.size(), 1);
    EXPECT_TRUE(std::any_of(arranged.titleLines.begin(), arranged.titleLines.end() - 1, [](const QString &line) {
        return !line.endsWith(QStringLiteral("abcdefghij"));
    })) << "every line ended at a word: the long line was wrapped at words";
    // Lines lose only the spaces they begin or end on.
    EXPECT_EQ(arranged.titleLines.join(QString()).remove(QLatin1Char(' ')),
              QString::fromStdString(words).remove(QLatin1Char(' ')));

    ASSERT_EQ(arranged.summaryLines.size(), 2);
    const QString shownSummary = arranged.summaryLines.join(QString());
    EXPECT_TRUE(shownSummary.endsWith(QChar(0x2026)));
    EXPECT_TRUE(QString::fromStdString(spaceless).startsWith(shownSummary.chopped(1)));
    EXPECT_TRUE(arranged.matchShown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(QString::fromStdString(spaceless).startsWith(arranged.matchShown.chopped(1)));
}

// A name wrapped onto thousands of lines makes a paper far taller than any
// screen: it is laid straight onto the card, the same paper as an ordinary
// card's, and the part drawn shows its words.
TEST(GovernancePaperCardTest, APaperTallerThanAScreenIsDrawnAsAnOrdinaryOne)
{
    GovernanceItem tall = paperItem();
    tall.name = std::string(100 * 1024, 'x');
    const auto tallCard = paperCard(tall);
    const auto ordinaryCard = paperCard(paperItem());
    tallCard->resize(paperCardWidth, tallCard->heightForWidth(paperCardWidth));
    const QRectF paper = tallCard->paperRect();
    ASSERT_GT(paper.height(), 20'000);

    // Blank paper left of the words, halfway down each card.
    const auto blankPaper = [](GovernancePaperCard &card) {
        const QRectF place = card.paperRect();
        const QPoint at(int(place.left()) + 3, int(place.center().y()));
        return card.grab(QRect(at, QSize(1, 1))).toImage().pixel(0, 0);
    };
    EXPECT_EQ(blankPaper(*tallCard), blankPaper(*ordinaryCard));

    // A stretch of the title far down holds ink.
    const GovernancePaperCard::Arrangement arranged = tallCard->arrange(paperCardWidth);
    const QRect stretch(int(arranged.title.left()), int(arranged.title.center().y()), int(arranged.title.width()), 40);
    const QImage drawn = tallCard->grab(stretch).toImage();
    const QRgb paperColour = drawn.pixel(0, 0);
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y)
        for (int x = 0; x < drawn.width() && !inked; ++x)
            inked = qGray(drawn.pixel(x, y)) < qGray(paperColour) - 60;
    EXPECT_TRUE(inked);
}

// Ordinary texts show just what eliding the whole rest showed: the cut of a
// bounded prefix falls at the same character.
TEST(GovernancePaperCardTest, AnOrdinarySummaryIsCutWhereTheWholeTextWouldBe)
{
    struct Case {
        const char *name;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"fits on two lines", "Every failure says what went wrong."},
        {"runs past two lines", "Every failure that reaches the person says what went wrong, why it went wrong, "
                                "what to do next, where to read more about it and whom to ask when all else fails."},
        {"a spaceless run past the line", std::string(700, 'w')},
        {"ends in spaces past the cut", std::string(40, 'y') + " " + std::string(30, 'z') + std::string(400, ' ') + "q"},
        {"a line feed inside", "First line of the summary\nand the second line that runs on for a good while longer "
                               "than the card is wide, and more."},
    };
    for (const Case &test : cases) {
        GovernanceItem item = paperItem();
        item.summary = test.summary;
        const GovernancePaperCard::Arrangement arranged = paperCard(item)->arrange(paperCardWidth);
        ASSERT_FALSE(arranged.summaryLines.isEmpty()) << test.name;
        // The first line as laid; the last is the rest of the text, elided whole.
        QString rest = QString::fromStdString(test.summary);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (arranged.summaryLines.size() == 2) {
            rest = rest.trimmed().mid(arranged.summaryLines.front().size()).trimmed();
            const QFontMetricsF metrics(QuorlTheme::font(15));
            EXPECT_EQ(arranged.summaryLines.back(),
                      metrics.elidedText(rest, Qt::ElideRight, arranged.summary.width()))
                << test.name;
        } else {
            EXPECT_EQ(arranged.summaryLines.front(), rest.trimmed()) << test.name;
        }
    }
}

TEST(GovernancePaperCardTest, TheCompactFormKeepsTitleAndSummaryInSmallerSizes)
{
    GovernanceItem item = paperItem();
    item.categories = {"backend:api-design"};
    const auto full = paperCard(item);
    const auto compact = paperCard(item, true);
    const GovernancePaperCard::Arrangement small = compact->arrange(paperCardWidth);
    EXPECT_TRUE(small.meta.isEmpty());
    EXPECT_TRUE(small.categories.isEmpty());
    EXPECT_EQ(compact->syncBadge(), nullptr);
    EXPECT_LT(small.title.height(), full->arrange(paperCardWidth).title.height());
    EXPECT_EQ(compact->heightForWidth(paperCardWidth),
              GovernancePaperCard::compactMinimumPaperHeight + GovernancePaperCard::shadowMargins.top() +
                  GovernancePaperCard::shadowMargins.bottom());
}

TEST(GovernancePaperCardTest, HoverLiftsThePaperAndDeepensItsShadowAtOnce)
{
    const auto card = paperCard(paperItem());
    const QRectF rest = card->paperRect();
    const QImage before = card->grab().toImage();
    const QPoint belowPaper(int(rest.center().x()), int(rest.bottom()) + 2);

    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QCoreApplication::sendEvent(card.get(), &enter);
    EXPECT_TRUE(card->hovered());
    EXPECT_EQ(card->paperRect(), rest.translated(0, -1));
    const QImage lifted = card->grab().toImage();
    EXPECT_GT(qGray(before.pixel(belowPaper)), qGray(lifted.pixel(belowPaper)));
    const int badgeTop = card->syncBadge()->y();

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card.get(), &leave);
    EXPECT_FALSE(card->hovered());
    EXPECT_EQ(card->paperRect(), rest);
    EXPECT_EQ(card->syncBadge()->y(), badgeTop + 1);
    EXPECT_EQ(card->grab().toImage(), before);
}

// Cards of one look share one laid paper: each state, kind and scheme
// must still draw its own, and a card that comes back to a state draws it
// as before.
TEST(GovernancePaperCardTest, EachLookDrawsItsOwnPaperThoughCardsShareThem)
{
    struct Look {
        const char *name;
        GovernanceKind kind;
        bool down;
        ColourScheme scheme;
    };
    const Look looks[] = {
        {"pressed", GovernanceKind::patterns, true, ColourScheme::light},
        {"a principle", GovernanceKind::principles, false, ColourScheme::light},
        {"dark", GovernanceKind::patterns, false, ColourScheme::dark},
    };
    const auto drawn = [](const Look &look) {
        const auto card = paperCard(paperItem(look.kind));
        card->setPalette(Appearance::palette(look.scheme));
        card->setDown(look.down);
        return card->grab().toImage();
    };
    const Look rest{"at rest", GovernanceKind::patterns, false, ColourScheme::light};
    const QImage resting = drawn(rest);
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        const QImage first = drawn(look);
        EXPECT_NE(first, resting);
        EXPECT_EQ(drawn(look), first);
        EXPECT_EQ(drawn(rest), resting);
    }

    // One card pressed and let go.
    const auto card = paperCard(paperItem());
    card->setPalette(Appearance::palette(ColourScheme::light));
    const QImage before = card->grab().toImage();
    card->setDown(true);
    EXPECT_NE(card->grab().toImage(), before);
    card->setDown(false);
    EXPECT_EQ(card->grab().toImage(), before);
}

TEST(GovernancePaperCardTest, AClickReportsWhetherCtrlWasHeld)
{
    std::vector<Qt::KeyboardModifiers> clicks;
    const auto card = paperCard(paperItem(), false, [&clicks](Qt::KeyboardModifiers held) { clicks.push_back(held); });
    card->show();
    EXPECT_EQ(card->toolTip(), QStringLiteral("Click to read \u00b7 Ctrl-click to edit in a window"));
    EXPECT_EQ(card->toolTipAt(QPoint(30, 30)), card->toolTip());

    testing::mouseClick(card.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    testing::mouseClick(card.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(40, 40));
    card->setFocus(Qt::TabFocusReason);
    testing::keyClick(card.get(), Qt::Key_Space);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_FALSE(clicks[0].testFlag(Qt::ControlModifier));
    EXPECT_TRUE(clicks[1].testFlag(Qt::ControlModifier));
    EXPECT_EQ(clicks[2], Qt::NoModifier);
}

class GovernancePaperCardRegistryTest : public testing::RegistryLibraryTest {};

TEST_F(GovernancePaperCardRegistryTest, TheBadgeFollowsTheRegistryCopyWhenItArrives)
{
    const GovernanceItem linked =
        patternFile("errors.md", "---\nname: Errors\nmatch: Views.\nregistryId: p1\nversion: 3\n---\nBody.\n");
    GovernancePaperCard card(linked, library.get(), false, {});
    card.resize(paperCardWidth, card.heightForWidth(paperCardWidth));
    ASSERT_NE(card.syncBadge(), nullptr);
    EXPECT_EQ(card.syncBadge()->state(), PatternSyncState::unchecked);
    const double versionBefore = card.arrange(paperCardWidth).version.left();

    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 4, "Newer body.")}}));
    testing::runTask(library->refresh({linked}, {}));
    EXPECT_EQ(card.syncBadge()->state(), PatternSyncState::update);
    // The wider badge moves the version along beside it.
    EXPECT_NE(card.arrange(paperCardWidth).version.left(), versionBefore);
    EXPECT_EQ(card.syncBadge()->geometry().left(), int(card.arrange(paperCardWidth).badge.left()));
}

} // namespace
} // namespace quorl
