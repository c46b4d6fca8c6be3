#include "conversations/recording_actions.h"
#include "lifecycle/engine/proposal/line_diff.h"
#include "lifecycle/views/proposal/proposal_sign_bar.h"
#include "lifecycle/views/proposal/proposal_tag.h"
#include "lifecycle/views/proposal/proposal_view.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/text/elided_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using EpicCall = RecordingActions::EpicCall;

const QUuid proposalEpic = QUuid::fromString(QStringLiteral("{0000000e-0000-4000-8000-000000000000}"));
const QUuid proposalPhase = QUuid::fromString(QStringLiteral("{000000a1-0000-4000-8000-000000000000}"));

ProposalDocument proposalWithAPhase()
{
    ProposalDocument document;
    document.epicID = proposalEpic;
    document.title = "Checkout";
    document.waiting = true;
    document.phases = {{"Phase 1", "Basket", "", "Phase gate: 0 tests, on the epic tip.", std::nullopt, std::nullopt,
                        std::nullopt, {}}};
    return document;
}

class ProposalViewTest : public ::testing::Test {
protected:
    Source source;

    std::vector<QString> texts(const QWidget &view, const char *name)
    {
        std::vector<QString> found;
        for (const QLabel *label : view.findChildren<QLabel *>(QString::fromLatin1(name)))
            found.push_back(label->text());
        return found;
    }
};

TEST_F(ProposalViewTest, ShowsTheBannerInsteadOfTheBarWhenOutOfDate)
{
    struct Case {
        const char *label;
        bool waiting;
        bool signedOff;
        bool outOfDate;
        bool bar;
    };
    const Case cases[] = {{"waiting", true, false, false, true},
                          {"signed off", false, true, false, true},
                          {"out of date while waiting", true, false, true, false},
                          {"none of them", false, false, false, false}};
    for (const Case &c : cases) {
        ProposalDocument document = proposalWithAPhase();
        document.waiting = c.waiting;
        document.signedOff = c.signedOff;
        document.outOfDate = c.outOfDate;
        ProposalView view(source, document, nullptr);
        view.show();
        EXPECT_EQ(view.signBar().isVisible(), c.bar) << c.label;
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("outOfDate"))->isVisible(), c.outOfDate) << c.label;
    }
}

TEST_F(ProposalViewTest, ANumberTooWideForItsTileShrinksToSevenTenthsBeforeItIsCut)
{
    ProposalDocument document = proposalWithAPhase();
    const QString large = QStringLiteral("12,345,678,901 tokens");
    document.numbers = {{"Tokens", large.toStdString(), "so far", false}, {"Stories", "4", "", false}};
    ProposalView view(source, document, nullptr);
    view.show();
    auto *value = view.findChild<ElidedLabel *>(QStringLiteral("numberValue"));
    ASSERT_NE(value, nullptr);
    const QFont full = QuorlTheme::font(21.6, QFont::DemiBold);
    const double wide = QFontMetricsF(full, value).horizontalAdvance(large);

    value->resize(int(wide) + 2, value->height());
    EXPECT_EQ(value->shownFont().pointSizeF(), full.pointSizeF());
    EXPECT_EQ(value->shownText(), large);

    value->resize(int(wide * 0.85), value->height());
    EXPECT_LT(value->shownFont().pointSizeF(), full.pointSizeF());
    EXPECT_GE(value->shownFont().pointSizeF(), full.pointSizeF() * 0.7);
    EXPECT_EQ(value->shownText(), large) << "shrunk, not cut";

    value->resize(int(wide * 0.5), value->height());
    EXPECT_DOUBLE_EQ(value->shownFont().pointSizeF(), full.pointSizeF() * 0.7);
    EXPECT_TRUE(value->shownText().endsWith(QChar(0x2026))) << value->shownText().toStdString();
}

TEST_F(ProposalViewTest, ARunningPhaseGatesCancelStopsThatGateAndAFailureShowsInTheBar)
{
    ProposalDocument document = proposalWithAPhase();
    document.phases[0].result = "Phase gate running since 10:00";
    document.phases[0].running = proposalPhase;
    ProposalView view(source, document, nullptr);
    view.show();
    source.acting->refusal = "The gate run has already finished.";
    auto *cancel = view.findChild<QPushButton *>(QStringLiteral("cancelGate"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    QApplication::processEvents();
    EXPECT_EQ(source.acting->epicCalls, (std::vector<EpicCall>{{"cancelGate", proposalPhase, std::nullopt}}));
    EXPECT_EQ(view.signBar().error(), std::optional<std::string>("The gate run has already finished."));

    // A running id without a result line has no Cancel.
    document.phases[0].result.reset();
    view.setDocument(document);
    QApplication::processEvents();
    EXPECT_EQ(view.findChild<QPushButton *>(QStringLiteral("cancelGate")), nullptr);
}

TEST_F(ProposalViewTest, FoldsEachReplansDiffOrSaysWhyThereIsNone)
{
    ProposalDocument document = proposalWithAPhase();
    document.replans = {{Date{}, "Split", LineDiff::lines("a\nb\nc\nd\ne", "a\nb\nX\nd\ne")},
                        {Date{}, "Kept nothing", {}},
                        {Date{}, "Same", LineDiff::lines("a", "a")}};
    ProposalView view(source, document, nullptr);
    std::vector<QString> lines;
    for (const QWidget *line : view.findChildren<QWidget *>(QStringLiteral("diffLine"))) {
        QString row;
        for (const QLabel *cell : line->findChildren<QLabel *>())
            row += cell->text();
        lines.push_back(row);
    }
    EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral(" \u2026"), QStringLiteral(" b"), QStringLiteral("\u2212c"),
                                           QStringLiteral("+X"), QStringLiteral(" d"), QStringLiteral(" \u2026")}));
    EXPECT_EQ(texts(view, "noDiff"), (std::vector<QString>{QStringLiteral("The plan's text before this re-plan was not "
                                                                          "kept."),
                                                           QStringLiteral("No line changed.")}));
}

TEST_F(ProposalViewTest, ChunkTagsAndJudgingFollowTheBuildsStart)
{
    ProposalDocument document = proposalWithAPhase();
    ProposalDocument::Story story;
    story.title = "Basket";
    ProposalDocument::Chunk approved;
    approved.n = 1;
    approved.what = "Basket survives";
    approved.judge = "the basket";
    approved.notJudge = "the colours";
    approved.prototype = true;
    approved.approvedAt = Date(std::chrono::milliseconds(1772409600000)) + std::chrono::hours(12);
    ProposalDocument::Chunk waiting;
    waiting.n = 2;
    waiting.what = "Merge";
    waiting.notJudge = "old prices";
    waiting.waiting = true;
    story.chunks = {approved, waiting};
    document.phases[0].stories = {story};

    auto tags = [&](const ProposalView &view) {
        std::vector<QString> found;
        for (const QWidget *chunk : view.findChildren<QWidget *>(QStringLiteral("chunk")))
            for (const ProposalTag *tag : chunk->findChildren<ProposalTag *>())
                found.push_back(tag->text());
        return found;
    };
    const ProposalView before(source, document, nullptr);
    EXPECT_EQ(tags(before), std::vector<QString>{QStringLiteral("direction only")});
    const std::vector<QString> judging = texts(before, "judge");
    ASSERT_EQ(judging.size(), 2u);
    EXPECT_TRUE(judging[0].endsWith(QStringLiteral("the basket Not: the colours"))) << judging[0].toStdString();
    EXPECT_EQ(judging[1], QStringLiteral("Not: old prices"));

    document.approved = true;
    const ProposalView after(source, document, nullptr);
    EXPECT_EQ(tags(after), (std::vector<QString>{QStringLiteral("direction only"), QStringLiteral("approved 2 Mar"),
                                                 QStringLiteral("your look")}));
}

} // namespace
} // namespace quorl::testing
