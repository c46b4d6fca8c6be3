#include "conversations/recording_actions.h"
#include "lifecycle/engine/proposal/proposal_document.h"
#include "lifecycle/views/proposal/proposal_sign_bar.h"
#include "support/user_input.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using EpicCall = RecordingActions::EpicCall;

const QUuid epicID = QUuid::fromString(QStringLiteral("{0000000e-0000-4000-8000-000000000000}"));

class ProposalSignBarTest : public ::testing::Test {
protected:
    Source source;
    ProposalSignBar bar{source};

    void show(bool replan = false, bool signedOff = false)
    {
        ProposalDocument document;
        document.epicID = epicID;
        document.waiting = !signedOff;
        document.replan = replan;
        document.signedOff = signedOff;
        bar.setDocument(document);
        bar.resize(1000, 80);
        bar.show();
    }

    QPushButton *button(const char *name) { return bar.findChild<QPushButton *>(QString::fromLatin1(name)); }
    QString errorText()
    {
        auto *label = bar.findChild<QLabel *>(QStringLiteral("error"));
        return label ? label->text() : QString();
    }
    QString title() { return bar.findChild<QLabel *>(QStringLiteral("signBarTitle"))->text(); }
    void settle() { QApplication::processEvents(); }
};

TEST_F(ProposalSignBarTest, AFirstPlanOffersSignOffAndStartBuildAndAReplanDoesNot)
{
    show();
    EXPECT_EQ(title(), QStringLiteral("The plan needs your sign-off"));
    ASSERT_NE(button("signOffAndStartBuild"), nullptr);
    ASSERT_NE(button("signOff"), nullptr);
    show(true);
    EXPECT_EQ(title(), QStringLiteral("The re-plan needs your sign-off"));
    EXPECT_EQ(button("signOffAndStartBuild"), nullptr);
    show(false, true);
    EXPECT_EQ(title(), QStringLiteral("Signed off"));
    EXPECT_EQ(button("signOff"), nullptr);
}

TEST_F(ProposalSignBarTest, ADoubleClickSignsOffAndStartsTheBuildOnce)
{
    show();
    source.acting->holding = true;
    QPushButton *start = button("signOffAndStartBuild");
    testing::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(bar.sending());
    EXPECT_FALSE(start->isEnabled());
    testing::mouseClick(start, Qt::LeftButton);
    bar.send(ProposalSignBar::Verdict::signOff);
    EXPECT_EQ(source.acting->epicCalls, (std::vector<EpicCall>{{"signOffAndStartBuild", epicID, std::nullopt}}));
    source.acting->release();
    settle();
    EXPECT_FALSE(bar.sending());
    EXPECT_TRUE(button("signOffAndStartBuild")->isEnabled());
}

TEST_F(ProposalSignBarTest, SendBackNeedsANoteAndAFailureKeepsItWithTheSentence)
{
    show();
    testing::mouseClick(button("openSendBack"), Qt::LeftButton);
    ASSERT_TRUE(bar.writing());
    auto *note = bar.findChild<QPlainTextEdit *>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    note->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(button("sendBack")->isEnabled());
    note->setPlainText(QStringLiteral("  Split the cart story\n"));
    ASSERT_TRUE(button("sendBack")->isEnabled());

    source.acting->refusal = "This epic has no plan waiting for your sign-off.";
    testing::mouseClick(button("sendBack"), Qt::LeftButton);
    settle();
    EXPECT_EQ(source.acting->epicCalls,
              (std::vector<EpicCall>{{"sendBackPlan", epicID, std::string("Split the cart story")}}));
    EXPECT_TRUE(bar.writing());
    EXPECT_EQ(bar.note(), "  Split the cart story\n");
    EXPECT_EQ(errorText(), QStringLiteral("This epic has no plan waiting for your sign-off."));

    source.acting->refusal.reset();
    testing::mouseClick(button("sendBack"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(bar.writing());
    EXPECT_EQ(bar.note(), "");
    EXPECT_EQ(bar.error(), std::nullopt);
    EXPECT_TRUE(errorText().isEmpty());
}

TEST_F(ProposalSignBarTest, EachOpeningOfTheEditorStartsFromAnEmptyNote)
{
    show();
    bar.openEditor();
    bar.setNote("draft");
    testing::mouseClick(button("cancel"), Qt::LeftButton);
    EXPECT_FALSE(bar.writing());
    testing::mouseClick(button("openSendBack"), Qt::LeftButton);
    EXPECT_EQ(bar.note(), "");
    EXPECT_TRUE(bar.findChild<QPlainTextEdit *>(QStringLiteral("note"))->toPlainText().isEmpty());
}

TEST_F(ProposalSignBarTest, AFailedGateCancelShowsItsSentenceEvenWhenSignedOff)
{
    show(false, true);
    source.acting->refusal = "The gate run has already finished.";
    bar.cancelGate(GateKind::phase, epicID);
    settle();
    EXPECT_EQ(errorText(), QStringLiteral("The gate run has already finished."));
    // A cancel that goes through leaves the earlier sentence.
    source.acting->refusal.reset();
    bar.cancelGate(GateKind::phase, epicID);
    settle();
    EXPECT_EQ(errorText(), QStringLiteral("The gate run has already finished."));
    EXPECT_EQ(source.acting->epicCalls.size(), 2u);
}

TEST_F(ProposalSignBarTest, WithNoRecordOpenTheSentenceShowsAndNothingElseChanges)
{
    show();
    source.open = false;
    testing::mouseClick(button("signOff"), Qt::LeftButton);
    settle();
    EXPECT_EQ(errorText(), QStringLiteral("No project record is open."));
    EXPECT_FALSE(bar.sending());
    EXPECT_EQ(title(), QStringLiteral("The plan needs your sign-off"));
}

} // namespace
} // namespace quorl::testing
