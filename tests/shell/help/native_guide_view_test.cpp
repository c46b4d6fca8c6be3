#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "shell/help/native_guide_view.h"
#include "support/manual_clock.h"
#include "support/user_input.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using GuideViewTopic = NativeGuide::Topic;

std::vector<GuideViewTopic> sampleTopics()
{
    return NativeGuide::parse("# Quorl\nWelcome aboard.\n## Basics\nOne line.\n## Empty\n\n## Gates & tests\n"
                              "Green first.\n## Run\nfirst run\n## run\nsecond run\n");
}

QAbstractButton *rowOf(const QWidget &view, const std::string &id)
{
    return view.findChild<QAbstractButton *>(QStringLiteral("guideRow-") + QString::fromStdString(id));
}

std::vector<QAbstractButton *> rowsOf(const QWidget &view)
{
    std::vector<QAbstractButton *> rows;
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>())
        if (button->objectName().startsWith(QStringLiteral("guideRow-")))
            rows.push_back(button);
    return rows;
}

QString shownText(const QWidget &view)
{
    auto *pane = view.findChild<TranscriptView *>();
    return pane ? pane->textView().toPlainText() : QString();
}

void settleGuide()
{
    testing::runPostedEvents();
}

TEST(NativeGuideView, ListsTheTopicsAndShowsTheOneChosen)
{
    testing::ManualClock clock;
    int forms = 0;
    NativeGuideView view(sampleTopics(), {}, clock, [&forms](QWidget *parent) {
        ++forms;
        auto *form = new QLabel(QStringLiteral("the feedback form"), parent);
        form->setObjectName(QStringLiteral("sampleForm"));
        return form;
    });
    view.resize(1080, 720);
    view.show();
    settleGuide();

    QStringList titles;
    for (QAbstractButton *row : rowsOf(view))
        titles << row->accessibleName();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("How Quorl works"), QStringLiteral("Basics"),
                                   QStringLiteral("Gates & tests"), QStringLiteral("Run"), QStringLiteral("run"),
                                   QStringLiteral("Feedback")}))
        << "the empty heading has no row; Feedback ends the list";
    EXPECT_EQ(view.topic(), "how-quorl-works");
    EXPECT_TRUE(shownText(view).contains(QStringLiteral("Welcome aboard.")));
    EXPECT_FALSE(shownText(view).contains(QStringLiteral("One line.")));

    rowOf(view, "gates---tests")->click();
    settleGuide();
    EXPECT_EQ(view.topic(), "gates---tests");
    EXPECT_TRUE(shownText(view).contains(QStringLiteral("Green first.")));
    TranscriptView *pane = view.findChild<TranscriptView *>();

    // Two titles of one slug: either row selects the id, the first topic shows.
    rowsOf(view)[4]->click();
    settleGuide();
    EXPECT_EQ(view.topic(), "run");
    EXPECT_TRUE(shownText(view).contains(QStringLiteral("first run")));
    EXPECT_FALSE(shownText(view).contains(QStringLiteral("second run")));
    EXPECT_EQ(view.findChild<TranscriptView *>(), pane) << "moving between topics keeps the pane";

    rowOf(view, "feedback")->click();
    settleGuide();
    EXPECT_EQ(view.findChild<TranscriptView *>(), nullptr) << "the form takes the pane's place";
    EXPECT_NE(view.findChild<QLabel *>(QStringLiteral("sampleForm")), nullptr);
    EXPECT_EQ(forms, 1);
    rowOf(view, "basics")->click();
    settleGuide();
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("sampleForm")), nullptr);
    EXPECT_TRUE(shownText(view).contains(QStringLiteral("One line.")));
    rowOf(view, "feedback")->click();
    settleGuide();
    EXPECT_EQ(forms, 2) << "the form starts fresh each time";
}

// Choosing Feedback, by keyboard or by click, puts the focus in the form,
// so what the person types goes into it.
TEST(NativeGuideView, TheFeedbackFormTakesTheFocusWhenChosen)
{
    testing::ManualClock clock;
    NativeGuideView view(sampleTopics(), {}, clock, [](QWidget *parent) {
        auto *frame = new QWidget(parent);
        auto *column = new QVBoxLayout(frame);
        auto *note = new QPlainTextEdit(frame);
        note->setObjectName(QStringLiteral("note"));
        column->addWidget(note);
        return frame;
    });
    view.resize(1080, 720);
    view.show();
    ASSERT_TRUE(testing::waitForWindowActive(&view));

    rowOf(view, "feedback")->setFocus();
    testing::keyClick(rowOf(view, "feedback"), Qt::Key_Space);
    settleGuide();
    auto *note = view.findChild<QPlainTextEdit *>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->hasFocus());
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("typed"));

    testing::mouseClick(rowOf(view, "basics"), Qt::LeftButton);
    testing::mouseClick(rowOf(view, "feedback"), Qt::LeftButton);
    settleGuide();
    note = view.findChild<QPlainTextEdit *>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->hasFocus());
}

TEST(NativeGuideView, OpensOnTheFallbackOrTheFeedbackFormWhenThereIsNoTopic)
{
    testing::ManualClock clock;
    const auto form = [](QWidget *parent) { return new QLabel(QStringLiteral("form"), parent); };
    NativeGuideView missing(NativeGuide::fallback(), {}, clock, form);
    EXPECT_EQ(missing.topic(), "missing");
    EXPECT_TRUE(shownText(missing).contains(QStringLiteral("This is a packaging bug.")));

    NativeGuideView empty({}, {}, clock, form);
    EXPECT_EQ(empty.topic(), "feedback");
    EXPECT_EQ(rowsOf(empty).size(), 1u);
    EXPECT_EQ(empty.findChild<TranscriptView *>(), nullptr);

    NativeGuideView unknown(sampleTopics(), {}, clock, form);
    unknown.select("nothing-here");
    EXPECT_EQ(shownText(unknown).trimmed(), QString()) << "a selection without a topic shows an empty document";
}

} // namespace
} // namespace quorl
