#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/windows/item/item_brief.h"
#include "lifecycle/windows/item/item_brief_description.h"
#include "platform/theme/appearance.h"
#include "record/project_store.h"
#include "record/types/item_finding.h"
#include "record/types/party.h"
#include "record/types/prototype.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/words_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Briefs of items on a real record, acting through the record's own page
// actions, so every click changes the record and every reload reads it.
class ItemBriefContentsTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    ItemSectionRequest requests;
    QuestionDrafts drafts;

    void SetUp() override { model.pageActions = std::make_shared<RecordOnlyActions>(store); }

    ItemDetail detail(const Item &item) { return testing::runTask(ItemDetail::load(item.id, store, now, london)); }
    std::unique_ptr<ItemBrief> shown(const Item &item)
    {
        auto brief = std::make_unique<ItemBrief>(model, detail(item), drafts, requests);
        brief->resize(560, 900);
        brief->show();
        flush();
        return brief;
    }
    // What a reload of the window does.
    void reload(ItemBrief &brief, const Item &item)
    {
        brief.setDetail(detail(item));
        flush();
    }
    // Lets the widgets a rebuild made show and lay out, and the ones it
    // replaced go, as the event loop would between two clicks.
    static void flush()
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        flush();
        testing::mouseClick(button, Qt::LeftButton);
        flush();
    }
    static void settle(ItemBrief &brief)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return !brief.runner().sending(); }));
    }
    static std::optional<std::string> issue(ItemBrief &brief) { return brief.runner().issue(); }
    template <typename T>
    static T *named(ItemBrief &brief, const char *name)
    {
        for (T *found : brief.findChildren<T *>(QString::fromUtf8(name)))
            if (found->isVisibleTo(&brief))
                return found;
        return nullptr;
    }
    Item withDescription(const std::string &body)
    {
        Item item = addItem("Login page");
        item.body = body;
        return change(std::move(item));
    }
    Item stored(const Item &item) { return *testing::runTask(store->fetch<Item>(item.id)); }

    // An item whose planner asked one question, answered by the person or
    // recorded by the planner.
    Item answeredBy(bool person)
    {
        const Item item = addItem("Checkout");
        const RoleConversation talk =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(60));
        Question question = addQuestion(talk.id, "Which cards first?", minutesAgo(30));
        question.answer = "The last one used";
        question.answeredBy = person ? Party::person() : Party::conversation(talk.id);
        question.answeredAt = minutesAgo(20);
        change(std::move(question));
        return item;
    }
    // An item with the planner's shows on two surfaces, each waiting for
    // the person's verdict on its direction.
    Item showing()
    {
        const Item item = addItem("Checkout");
        const RoleConversation talk =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(60));
        for (const char *surface : {"web", "admin"}) {
            const Show show = addShow(item.id, std::nullopt, addSurface(surface).id, talk.id, minutesAgo(20),
                                      std::nullopt, std::string("The ") + surface + " checkout");
            addInput(InputKind::direction, show.id, minutesAgo(20), item.id);
        }
        return item;
    }
    Item proposing(int openQuestions)
    {
        Item item = addItem("Checkout");
        const RoleConversation talk =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(60));
        for (int n = 0; n < openQuestions; ++n) {
            const Question question = addQuestion(talk.id, "Question " + std::to_string(n), minutesAgo(30));
            addInput(InputKind::answer, question.id, minutesAgo(30));
        }
        item.outcome = ItemShape::story;
        item.outcomeName = "Pay with a saved card";
        item.outcomeProposedAt = minutesAgo(10);
        item = change(std::move(item));
        addInput(InputKind::signOff, item.id, minutesAgo(10));
        return item;
    }
};

TEST_F(ItemBriefContentsTest, EditingTheDescriptionSavesTheDraftAsTypedAndCancelWritesNothing)
{
    const Item item = withDescription("Let people sign in\n\n- with a password\n- with a passkey  ");
    const auto brief = shown(item);
    EXPECT_TRUE(named<QWidget>(*brief, "descriptionText")) << "the stored markdown is drawn beside its bar";
    click(named<QAbstractButton>(*brief, "editDescription"));
    QPlainTextEdit *editor = brief->description().editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), QString::fromStdString(item.body)) << "the draft starts as stored, untrimmed";
    EXPECT_GE(editor->parentWidget()->height(), 134);

    editor->moveCursor(QTextCursor::End);
    testing::keyClick(editor, Qt::Key_Return);
    testing::keyClicks(editor, QStringLiteral("with a code by mail "));
    reload(*brief, item);
    ASSERT_EQ(brief->description().editor(), editor) << "a reload leaves the open editor alone";
    EXPECT_EQ(*brief->description().editing(), QString::fromStdString(item.body) + QStringLiteral("\nwith a code by mail "));

    brief->activateWindow();
    testing::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    settle(*brief);
    EXPECT_EQ(issue(*brief), std::nullopt);
    EXPECT_EQ(brief->description().editing(), std::nullopt) << "a saved draft closes the editor";
    EXPECT_EQ(stored(item).body, item.body + "\nwith a code by mail ");

    click(named<QAbstractButton>(*brief, "editDescription"));
    testing::keyClicks(brief->description().editor(), QStringLiteral("gone"));
    click(named<QAbstractButton>(*brief, "cancelDescription"));
    EXPECT_EQ(brief->description().editing(), std::nullopt);
    EXPECT_FALSE(brief->runner().sending());
    EXPECT_EQ(stored(item).body, item.body + "\nwith a code by mail ") << "Cancel writes nothing";
}

TEST_F(ItemBriefContentsTest, AFailedSaveKeepsTheEditorAndWhatWasTyped)
{
    Item item = withDescription("Sign in");
    const auto brief = shown(item);
    brief->description().edit();
    brief->description().editor()->moveCursor(QTextCursor::End);
    testing::keyClicks(brief->description().editor(), QStringLiteral(" with a passkey"));
    // Another window resolves the item while the editor is open.
    item.resolution = Resolution::wontDo;
    item.resolvedAt = now;
    item = change(std::move(item));
    reload(*brief, item);
    ASSERT_TRUE(brief->description().editor()) << "the editor stays open whatever the resolution";

    click(named<QAbstractButton>(*brief, "saveDescription"));
    settle(*brief);
    EXPECT_EQ(issue(*brief), "'Login page' has left Planning; its description is no longer edited here.");
    ASSERT_TRUE(brief->description().editor());
    EXPECT_EQ(*brief->description().editing(), QStringLiteral("Sign in with a passkey"));
    EXPECT_EQ(stored(item).body, "Sign in");
}

TEST_F(ItemBriefContentsTest, ABlankDescriptionShowsItsPlaceholderAndOpensAsStored)
{
    const Item item = withDescription("  \n ");
    const auto brief = shown(item);
    EXPECT_FALSE(named<QWidget>(*brief, "descriptionText"));
    auto *none = named<QLabel>(*brief, "noDescription");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), QStringLiteral("No description: the planner asks what you have in mind."));
    click(named<QAbstractButton>(*brief, "editDescription"));
    EXPECT_EQ(*brief->description().editing(), QStringLiteral("  \n "));
}

TEST_F(ItemBriefContentsTest, FindingsRenderTheirInlineMarkdown)
{
    const Item item = addItem("Login page");
    add(ItemFinding(item.id, std::nullopt, "Sign-in fails *only* on `Safari`."));
    const auto brief = shown(item);
    auto *finding = named<QLabel>(*brief, "finding");
    ASSERT_TRUE(finding);
    EXPECT_TRUE(finding->text().contains(QStringLiteral("font-style:italic"))) << finding->text().toStdString();
    EXPECT_FALSE(finding->text().contains(QLatin1Char('*')));
    EXPECT_FALSE(finding->text().contains(QLatin1Char('`')));
}

TEST_F(ItemBriefContentsTest, ChangeReopensOnlyThePersonsOwnAnswer)
{
    struct Case {
        const char *name;
        bool byPerson;
        bool change;
    };
    const Case cases[] = {{"the person's answer", true, true}, {"the planner's record", false, false}};
    for (const Case &c : cases) {
        const Item item = answeredBy(c.byPerson);
        const auto brief = shown(item);
        auto *row = named<QLabel>(*brief, "answeredQuestion");
        ASSERT_TRUE(row) << c.name;
        EXPECT_TRUE(row->text().contains(QStringLiteral("The last one used"))) << c.name;
        auto *change = named<QAbstractButton>(*brief, "changeAnswer");
        EXPECT_EQ(change != nullptr, c.change) << c.name;
        if (!change)
            continue;
        click(change);
        settle(*brief);
        EXPECT_EQ(issue(*brief), std::nullopt) << c.name;
        reload(*brief, item);
        EXPECT_FALSE(named<QLabel>(*brief, "answeredQuestion")) << "the question is open again";
        EXPECT_EQ(brief->detail().openQuestions().size(), 1u);
    }
}

TEST_F(ItemBriefContentsTest, AnAnsweredRowTakesTheColoursOfANewAppearance)
{
    const Item item = answeredBy(true);
    const auto brief = shown(item);
    brief->setPalette(Appearance::palette(ColourScheme::light));
    flush();
    auto *row = named<QLabel>(*brief, "answeredQuestion");
    ASSERT_TRUE(row);
    const QString light = LifecycleStyle::mutedForeground.in(ColourScheme::light).name();
    const QString dark = LifecycleStyle::mutedForeground.in(ColourScheme::dark).name();
    ASSERT_NE(light, dark);
    EXPECT_TRUE(row->text().contains(light));
    brief->setPalette(Appearance::palette(ColourScheme::dark));
    flush();
    EXPECT_TRUE(row->text().contains(dark)) << row->text().toStdString();
    EXPECT_FALSE(row->text().contains(light));
}

TEST_F(ItemBriefContentsTest, APrototypeCardTellsWhereToLookAndOpensOnlyAShowsPlace)
{
    const Item item = showing();
    add(Prototype(item.id, PrototypeMode::worktree, "/tmp/prototypes/saved-cards"));
    add(Prototype(item.id, PrototypeMode::scratch, "/tmp/prototypes/sketch", std::nullopt, "A quick sketch"));
    testing::ConversationViewFixture host(clock, app.hub, reading());
    auto brief = std::make_unique<ItemBrief>(model, detail(item), drafts, requests, &host.services);
    brief->resize(560, 1200);
    brief->show();
    flush();
    const QList<QWidget *> cards = brief->findChildren<QWidget *>(QStringLiteral("prototypeCard"));
    ASSERT_EQ(cards.size(), 4);
    struct Case {
        const char *name;
        QString what;
        std::optional<QString> under;
        bool open;
    };
    const Case cases[] = {
        {"a show", QStringLiteral("The web checkout"), std::nullopt, true},
        {"another show", QStringLiteral("The admin checkout"), std::nullopt, true},
        {"a proof of concept", QStringLiteral("saved-cards"), QStringLiteral("Proof of concept"), false},
        {"a scratch prototype", QStringLiteral("A quick sketch"), std::nullopt, false},
    };
    // Two records made at one moment may come in either order.
    auto textsOf = [](QWidget *card) {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    for (const Case &c : cases) {
        const auto card = std::find_if(cards.begin(), cards.end(),
                                       [&](QWidget *shown) { return textsOf(shown).value(0) == c.what; });
        ASSERT_NE(card, cards.end()) << c.name;
        const QStringList texts = textsOf(*card);
        if (c.under)
            EXPECT_EQ(texts.value(1), *c.under) << c.name;
        else
            EXPECT_EQ(texts.size(), 1) << c.name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ((*card)->findChild<QPushButton *>(QStringLiteral("openPrototype")) != nullptr, c.open) << c.name;
    }
    click(cards[0]->findChild<QPushButton *>(QStringLiteral("openPrototype")));
    ASSERT_EQ(host.browsers.desktop.defaults.size(), 1u);
    EXPECT_EQ(host.browsers.desktop.defaults[0], QUrl(QStringLiteral("http://localhost:5173")));
    EXPECT_FALSE(brief->runner().sending()) << "opening a place is no action of the brief";
}

TEST_F(ItemBriefContentsTest, OneRedirectFieldAtATimeInPlaceOfItsDirectionButtons)
{
    const Item item = showing();
    const auto brief = shown(item);
    const std::vector<ItemDetail::Prototype> prototypes = brief->detail().prototypes;
    ASSERT_EQ(prototypes.size(), 2u);
    auto buttons = [&] { return brief->findChildren<QPushButton *>(QStringLiteral("directionRight")).size(); };
    auto visibleFields = [&] {
        int fields = 0;
        for (auto *field : brief->findChildren<LifecycleWordsField *>(QStringLiteral("redirectField")))
            fields += field->isVisibleTo(brief.get()) ? 1 : 0;
        return fields;
    };
    EXPECT_EQ(buttons(), 2);
    EXPECT_EQ(visibleFields(), 0);

    brief->startRedirect(*prototypes[0].direction);
    flush();
    EXPECT_EQ(buttons(), 1);
    EXPECT_EQ(visibleFields(), 1);
    named<LifecycleWordsField>(*brief, "redirectField")->setText(QStringLiteral("Bigger buttons"));
    EXPECT_EQ(brief->redirecting()->words, QStringLiteral("Bigger buttons"));

    brief->startRedirect(*prototypes[1].direction);
    flush();
    EXPECT_EQ(buttons(), 1) << "the first prototype has its buttons back";
    EXPECT_EQ(visibleFields(), 1);
    EXPECT_EQ(named<LifecycleWordsField>(*brief, "redirectField")->text(), QString()) << "and its words are dropped";

    click(&named<LifecycleWordsField>(*brief, "redirectField")->cancelButton());
    flush();
    EXPECT_EQ(brief->redirecting(), std::nullopt);
    EXPECT_EQ(buttons(), 2);
    EXPECT_FALSE(brief->runner().sending()) << "Cancel sends nothing";
}

TEST_F(ItemBriefContentsTest, ARedirectThatFailsKeepsItsWordsAndOneThatLandsClosesTheField)
{
    const Item item = showing();
    const auto brief = shown(item);
    const QUuid input = *brief->detail().prototypes[0].direction;
    brief->startRedirect(input);
    flush();
    named<LifecycleWordsField>(*brief, "redirectField")->setText(QStringLiteral("Bigger buttons"));
    // Decided in another window before the click.
    testing::runTask(model.actions()->answer(input, InputVerdict::directionRight, std::nullopt));
    brief->redirect();
    settle(*brief);
    EXPECT_EQ(issue(*brief), "This input is already answered.");
    ASSERT_TRUE(named<LifecycleWordsField>(*brief, "redirectField"));
    EXPECT_EQ(named<LifecycleWordsField>(*brief, "redirectField")->text(), QStringLiteral("Bigger buttons"));

    const QUuid other = *brief->detail().prototypes[1].direction;
    brief->startRedirect(other);
    flush();
    named<LifecycleWordsField>(*brief, "redirectField")->setText(QStringLiteral("Fewer steps"));
    brief->redirect();
    settle(*brief);
    EXPECT_EQ(issue(*brief), std::nullopt);
    EXPECT_EQ(brief->redirecting(), std::nullopt);
    reload(*brief, item);
    EXPECT_FALSE(named<LifecycleWordsField>(*brief, "redirectField"));
    EXPECT_TRUE(named<QWidget>(*brief, "directionApproved")) << "the first show's verdict came from elsewhere";
}

TEST_F(ItemBriefContentsTest, TwoQuickClicksOnDirectionsRightSendOneVerdict)
{
    const Item item = showing();
    const auto brief = shown(item);
    auto *right = named<QPushButton>(*brief, "directionRight");
    ASSERT_TRUE(right);
    const QUuid input = *brief->detail().prototypes[0].direction;
    brief->approveDirection(input);
    brief->approveDirection(input);
    settle(*brief);
    EXPECT_EQ(issue(*brief), std::nullopt) << "a second verdict would find the input answered";
}

TEST_F(ItemBriefContentsTest, TheOutcomeAtSignOff)
{
    struct Case {
        const char *name;
        int openQuestions;
        bool signOff;
    };
    for (const Case &c : {Case{"questions still open", 1, false}, Case{"every question answered", 0, true}}) {
        const Item item = proposing(c.openQuestions);
        const auto brief = shown(item);
        auto *title = named<QLabel>(*brief, "outcomeTitle");
        ASSERT_TRUE(title) << c.name;
        EXPECT_EQ(title->text(), QStringLiteral("A story \u00b7 \u2018Pay with a saved card\u2019"));
        EXPECT_TRUE(named<QLabel>(*brief, "outcomeFooter")->text().endsWith(QStringLiteral(" \u00b7 awaiting your sign-off")));
        EXPECT_EQ(named<QPushButton>(*brief, "signOff")->isEnabled(), c.signOff) << c.name;
        EXPECT_TRUE(named<QPushButton>(*brief, "sendBack")->isEnabled()) << c.name;
    }
}

TEST_F(ItemBriefContentsTest, SendingBackWithdrawsTheOutcomeAndABlankNoteIsRefused)
{
    const Item item = proposing(0);
    const auto brief = shown(item);
    click(named<QPushButton>(*brief, "sendBack"));
    flush();
    auto *field = named<LifecycleWordsField>(*brief, "sendBackField");
    ASSERT_TRUE(field);
    EXPECT_FALSE(named<QPushButton>(*brief, "signOff"));
    field->setText(QStringLiteral("   "));
    EXPECT_FALSE(field->actionButton().isEnabled());
    brief->sendBack();
    settle(*brief);
    EXPECT_EQ(issue(*brief), "A note on what to change cannot be empty.");
    EXPECT_TRUE(named<LifecycleWordsField>(*brief, "sendBackField")) << "the note stays open";

    // A reload in between keeps the field and its words.
    named<LifecycleWordsField>(*brief, "sendBackField")->setText(QStringLiteral("Two stories, not one"));
    reload(*brief, item);
    ASSERT_TRUE(named<LifecycleWordsField>(*brief, "sendBackField"));
    EXPECT_EQ(named<LifecycleWordsField>(*brief, "sendBackField")->text(), QStringLiteral("Two stories, not one"));
    brief->sendBack();
    settle(*brief);
    EXPECT_EQ(issue(*brief), std::nullopt);
    EXPECT_EQ(brief->sendingBack(), std::nullopt);
    reload(*brief, item);
    EXPECT_FALSE(named<QWidget>(*brief, "outcomeCard")) << "the outcome is withdrawn";
    EXPECT_EQ(stored(item).outcome, std::nullopt);
}

// "Send back…" pressed from the keyboard opens the note with the keyboard
// in it, ready for the words; its Cancel gives the keyboard back to the
// button that opened it, not to nothing.
TEST_F(ItemBriefContentsTest, TheSendBackNoteOpensWithTheKeyboardInItAndCancelGivesItBack)
{
    const Item item = proposing(0);
    const auto brief = shown(item);
    brief->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(brief.get()));
    auto *sendBack = named<QPushButton>(*brief, "sendBack");
    ASSERT_TRUE(sendBack);
    sendBack->setFocus(Qt::TabFocusReason);
    testing::keyClick(sendBack, Qt::Key_Space);
    flush();
    auto *field = named<LifecycleWordsField>(*brief, "sendBackField");
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), &field->field());

    field->cancelButton().setFocus(Qt::TabFocusReason);
    testing::keyClick(&field->cancelButton(), Qt::Key_Space);
    flush();
    EXPECT_EQ(brief->sendingBack(), std::nullopt);
    ASSERT_TRUE(named<QPushButton>(*brief, "sendBack"));
    EXPECT_EQ(QApplication::focusWidget(), named<QPushButton>(*brief, "sendBack"));
}

} // namespace
} // namespace quorl
