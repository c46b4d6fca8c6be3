#include "conversations/views/transcript/transcript_text_view.h"
#include "support/views/assistive_rows.h"
#include "transcript_pane.h"

#include <QAccessible>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace transcript_test;

// The list assistive technology finds below the transcript's text, walking
// down from the text as a screen reader does.
QAccessibleInterface *entryList(QAccessibleInterface *from)
{
    if (!from)
        return nullptr;
    if (from->role() == QAccessible::List)
        return from;
    for (int index = 0; index < from->childCount(); ++index)
        if (QAccessibleInterface *list = entryList(from->child(index)))
            return list;
    return nullptr;
}

QAccessibleInterface *entryList(const Pane &pane)
{
    return entryList(QAccessible::queryAccessibleInterface(&pane.text()));
}

TEST(TranscriptEntryItems, EachEntryIsAListItemNamedWithItsTextInTheTextsOrder)
{
    TranscriptEntries entries = conversation(6);
    entries.push_back(toolCall("t1", "npm test"));
    Pane pane(entries);
    QAccessibleInterface *list = entryList(pane);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->childCount(), 7);
    std::vector<QString> names;
    for (int index = 0; index < 7; ++index) {
        QAccessibleInterface *item = list->child(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), index);
        names.push_back(item->text(QAccessible::Name));
    }
    EXPECT_TRUE(names[0].contains(QStringLiteral("Question number 0 about the basket."))) << names[0].toStdString();
    EXPECT_TRUE(names[1].contains(QStringLiteral("Answer number 1: the basket keeps its items")))
        << names[1].toStdString();
    EXPECT_FALSE(names[1].contains(QStringLiteral("Question number"))) << "one entry's text, not its neighbour's";
    EXPECT_TRUE(names[6].contains(QStringLiteral("npm test"))) << names[6].toStdString();
}

TEST(TranscriptEntryItems, AnItemStaysTheSameEntryWhileEntriesBeforeItGoAndOneGoneIsNoLongerValid)
{
    Pane pane(conversation(8));
    QAccessibleInterface *list = entryList(pane);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *first = list->child(0);
    QAccessibleInterface *fifth = list->child(4);
    ASSERT_TRUE(first && fifth);
    const QAccessible::Id fifthId = QAccessible::uniqueId(fifth);
    const QString fifthName = fifth->text(QAccessible::Name);

    const QAccessible::Id firstId = QAccessible::uniqueId(first);

    pane.input.entries.erase(pane.input.entries.begin(), pane.input.entries.begin() + 2);
    pane.update();
    settle();
    EXPECT_EQ(list->indexOfChild(fifth), 2);
    EXPECT_EQ(fifth->text(QAccessible::Name), fifthName);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(list->indexOfChild(first), -1);
    EXPECT_EQ(QAccessible::uniqueId(list->child(2)), fifthId) << "asked again, the same item";
    // Reading the list again lets the item of the entry gone go.
    for (int index = 0; index < list->childCount(); ++index)
        list->child(index);
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(fifthId), fifth);
}

// A screen reader keeps the items it read of a list until it is told they
// changed; a transcript that grew would read as empty as it opened.
TEST(TranscriptEntryItems, AScreenReaderIsToldOfTheEntriesAsTheyArrive)
{
    Pane pane(TranscriptEntries{});
    int reordered = 0;
    pane.view->setAnnouncements([&](QAccessibleEvent &event) {
        if (event.type() == QAccessible::ObjectReorder && event.object() == pane.text().viewport())
            ++reordered;
    });
    QAccessibleInterface *list = entryList(pane);
    ASSERT_NE(list, nullptr);
    pane.input.entries = conversation(3);
    pane.update();
    settle();
    EXPECT_GE(reordered, 1) << "told the list's items changed";
    ASSERT_NE(list->child(2), nullptr);
    EXPECT_EQ(list->child(2)->role(), QAccessible::ListItem);
    EXPECT_TRUE(list->child(2)->text(QAccessible::Name).contains(QStringLiteral("Question number 2")))
        << list->child(2)->text(QAccessible::Name).toStdString();
}

TEST(TranscriptEntryItems, AnItemIsWhereItsEntryIsDrawnAndOffscreenOutOfView)
{
    Pane pane(conversation(40));
    ASSERT_GT(pane.bar().maximum(), 0);
    ASSERT_EQ(pane.bar().value(), pane.bar().maximum());
    QAccessibleInterface *list = entryList(pane);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *first = list->child(0);
    QAccessibleInterface *last = list->child(39);
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(first->state().offscreen) << "the view stands at the end";
    EXPECT_FALSE(last->state().offscreen);
    const QRect shown(pane.text().viewport()->mapToGlobal(QPoint(0, 0)), pane.text().viewport()->size());
    EXPECT_TRUE(shown.intersects(last->rect()));
    EXPECT_FALSE(shown.intersects(first->rect()));
    // What lies under a point is the entry drawn there.
    const QPoint inside = last->rect().center();
    EXPECT_EQ(list->childAt(inside.x(), inside.y()), last);

    pane.text().asPerson([&] { pane.bar().setValue(0); });
    EXPECT_FALSE(first->state().offscreen);
    EXPECT_TRUE(last->state().offscreen);
}

TEST(TranscriptEntryItems, AnAgentsEntryOrANoticeIsToldWhenItArrivesWholeAndOnlyThen)
{
    Pane pane(conversation(4));
    testing::ToldNames told;
    pane.view->setAnnouncements(told.sink());
    const auto add = [&](TranscriptEntry entry) {
        pane.input.entries.push_back(std::move(entry));
        pane.update();
        settle();
    };

    // The person's own message and a step of work are not news to tell.
    add(made("q", "You", "Does the basket keep its items?"));
    add(toolCall("t", "npm test"));
    EXPECT_EQ(told.take(), QStringList());

    // The agent's answer while it is being written is told once, whole,
    // when the agent is done with it.
    pane.input.working = true;
    add(made("a", "Assistant", "It keeps"));
    pane.input.entries.back().text = "It keeps them across sessions.";
    pane.update();
    EXPECT_EQ(told.take(), QStringList());
    pane.input.working = false;
    pane.update();
    EXPECT_EQ(told.take(), QStringList{QStringLiteral("It keeps them across sessions.")});
    pane.update();
    EXPECT_EQ(told.take(), QStringList()) << "told once";

    // An entry followed by the next one is whole even while the agent works.
    pane.input.working = true;
    add(made("b", "Assistant", "Running the tests now."));
    add(toolCall("t2", "npm run lint"));
    EXPECT_EQ(told.take(), QStringList{QStringLiteral("Running the tests now.")});
    pane.input.working = false;
    add(made("n", "Interrupted", "The turn was interrupted."));
    EXPECT_EQ(told.take(), QStringList{QStringLiteral("The turn was interrupted.")});
}

TEST(TranscriptEntryItems, ATranscriptShownOrReplacedIsLearntWithoutTellingItsEntries)
{
    Pane pane(conversation(2));
    testing::ToldNames told;
    pane.view->setAnnouncements(told.sink());
    pane.input.entries = conversation(6);
    pane.input.entries.erase(pane.input.entries.begin());
    pane.update();
    settle();
    EXPECT_EQ(told.take(), QStringList()) << "another list from its first entry on";
    pane.input.entries.insert(pane.input.entries.begin(), made("h", "Assistant", "An earlier answer."));
    pane.update();
    EXPECT_EQ(told.take(), QStringList()) << "history put in front";
}

} // namespace
} // namespace quorl
