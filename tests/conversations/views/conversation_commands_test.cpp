#include "app/conversations/conversation_commands.h"
#include "app/conversations/conversation_menu_actions.h"
#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/recording_actions.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <functional>
#include <tuple>

namespace quorl::testing {
namespace {

// The commands of one story conversation whose lifecycle facts hold a
// review, over a real migrated record; verdicts go to recording page
// actions and messages to the fixture's recording agent client.
class ConversationCommandsTest : public ViewFixture {
protected:
    ConversationLifecycleModel lifecycle{clock, reading()};
    Source source;
    std::shared_ptr<Composer> composer = std::make_shared<Composer>();
    Item story = addStory("Checkout");
    RoleConversation developer = addRoleConversation(ConversationRole::developer, ConversationAboutKind::story,
                                                     story.id, minutesAgo(60));
    Input review = addReview();
    std::shared_ptr<ConversationRuntime> conversation = runtime("Checkout");

    ConversationCommandsTest()
    {
        source.store = store;
        source.folder = projectRoot;
        Conversation record = LifecycleRecordTest::conversation(ConversationRole::developer,
                                                                subjectOf("story", story.id), minutesAgo(60),
                                                                projectRoot.string());
        record.id = developer.id;
        runTask(lifecycle.load(store, projectRoot, record, record.id));
    }

    Input addReview()
    {
        const Surface web = addSurface("Staging site");
        const Show show = addShow(story.id, std::nullopt, web.id, developer.id, minutesAgo(20));
        return addInput(InputKind::look, show.id, minutesAgo(20));
    }

    ConversationCommands commands(bool preview = false)
    {
        return {&root(), conversation, preview, &lifecycle, composer, &source};
    }

    static Approval approval(bool asks)
    {
        Approval shown;
        shown.id = QUuid::createUuid();
        shown.title = "Run make";
        if (asks)
            shown.questions = {JSONValue::makeObject({{"question", "Which target?"}})};
        return shown;
    }
};

TEST_F(ConversationCommandsTest, SendingFollowsTheFirstRuleThatApplies)
{
    using Change = std::function<void(ConversationRuntime &, ConversationLifecycleModel &, Composer &)>;
    const auto writing = [](ConversationRuntime &, ConversationLifecycleModel &model, Composer &note) {
        model.setWriting(InputVerdict::sentBack);
        note.text = "The button is cut off";
    };
    const auto both = [](Change first, Change second) -> Change {
        return [=](ConversationRuntime &r, ConversationLifecycleModel &l, Composer &c) {
            first(r, l, c);
            second(r, l, c);
        };
    };
    struct Case {
        const char *name;
        Change change;
        bool preview;
        bool sendable;
    };
    const Case cases[] = {
        {"a fork or rollback runs, even with a note to send",
         both(writing, [](ConversationRuntime &r, auto &, auto &) { r.setForking(true); }), false, false},
        {"the record must be saved, even with a note to send",
         both(writing, [](ConversationRuntime &r, auto &, auto &) { r.setNeedsRecordSave(true); }), false, false},
        {"an approval asks a question, even with a note to send",
         both(writing, [](ConversationRuntime &r, auto &, auto &) { r.setApprovals({approval(true)}); }), false,
         false},
        {"an approval without questions leaves the draft sendable",
         [](ConversationRuntime &r, auto &, auto &) { r.setApprovals({approval(false)}); }, false, true},
        {"a verdict's note goes even in preview", writing, true, true},
        {"a verdict's blank note holds back a sendable draft",
         both(writing, [](auto &, auto &, Composer &c) { c.text = " \n "; }), false, false},
        {"a verdict's note waits for staged attachments",
         both(writing, [](auto &, auto &, Composer &c) { c.staged = true; }), false, false},
        {"a preview sends no draft", [](auto &, auto &, auto &) {}, true, false},
        {"a draft that cannot be submitted", [](ConversationRuntime &r, auto &, auto &) { r.setStagingAttachments(1); },
         false, false},
        {"a blank draft", [](ConversationRuntime &r, auto &, auto &) { r.setDraft("  "); }, false, false},
        {"a draft with text", [](auto &, auto &, auto &) {}, false, true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        conversation = runtime("Checkout");
        conversation->setDraft("Please fix the header");
        lifecycle.setWriting(std::nullopt);
        *composer = Composer();
        each.change(*conversation, lifecycle, *composer);
        EXPECT_EQ(commands(each.preview).canSend(), each.sendable);
    }
    // Without a composer or page actions a verdict's note has nowhere to go.
    conversation = runtime("Checkout");
    writing(*conversation, lifecycle, *composer);
    ConversationCommands bare = commands();
    bare.composer = nullptr;
    EXPECT_FALSE(bare.canSend());
    bare = commands();
    bare.actions = nullptr;
    EXPECT_FALSE(bare.canSend());
}

TEST_F(ConversationCommandsTest, SendGoesAsTheVerdictsNoteWhileOneIsWrittenElseToTheAgent)
{
    conversation->setDraft("Please fix the header");
    commands().send();
    ASSERT_EQ(conversation->outgoing().size(), 1u);
    EXPECT_EQ(conversation->outgoing().front().text, "Please fix the header");
    EXPECT_EQ(conversation->draft(), "");

    lifecycle.setWriting(InputVerdict::sentBack);
    composer->text = "  The button is cut off\n";
    conversation->setDraft("Not this one");
    commands().send();
    ASSERT_TRUE(waitUntil([&] { return !lifecycle.sending(); }));
    EXPECT_EQ(source.acting->answers,
              (std::vector<RecordingActions::Answer>{{review.id, InputVerdict::sentBack, "The button is cut off"}}));
    EXPECT_EQ(composer->text, "");
    EXPECT_EQ(conversation->outgoing().size(), 1u);
    EXPECT_EQ(conversation->draft(), "Not this one");

    // A refused send does nothing at all.
    conversation->setNeedsRecordSave(true);
    composer->text = "Again";
    commands().send();
    EXPECT_FALSE(lifecycle.sending());
    EXPECT_EQ(source.acting->answers.size(), 1u);
}

TEST_F(ConversationCommandsTest, StopAndReloadActOnlyWhenTheirRulesAllow)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> change;
        bool preview;
        bool stoppable;
        bool reloadable;
    };
    const Case cases[] = {
        {"idle", [](ConversationRuntime &) {}, false, false, true},
        {"working", [](ConversationRuntime &r) { r.setTurnID("turn-1"); }, false, true, false},
        {"working in preview", [](ConversationRuntime &r) { r.setTurnID("turn-1"); }, true, false, false},
        {"idle in preview", [](ConversationRuntime &) {}, true, false, false},
        {"forking", [](ConversationRuntime &r) { r.setForking(true); }, false, false, false},
        {"loading history", [](ConversationRuntime &r) { r.setLoadingHistory(true); }, false, false, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        conversation = runtime("Checkout");
        each.change(*conversation);
        const ConversationCommands shown = commands(each.preview);
        EXPECT_EQ(shown.canStop(), each.stoppable);
        EXPECT_EQ(shown.canReload(), each.reloadable);

        const std::size_t interrupts = app.client.interrupts.size();
        const int stops = conversation->stopRevision;
        shown.stop();
        EXPECT_EQ(conversation->stopRevision, stops + (each.stoppable ? 1 : 0));
        if (each.stoppable) {
            ASSERT_TRUE(waitUntil([&] { return app.client.interrupts.size() == interrupts + 1; }));
        }

        const std::size_t reloads = app.client.explicitReloads.size();
        shown.reload();
        if (each.reloadable) {
            ASSERT_TRUE(waitUntil([&] { return app.client.explicitReloads.size() == reloads + 1; }));
            EXPECT_TRUE(app.client.explicitReloads.back());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(app.client.interrupts.size(), interrupts + (each.stoppable ? 1 : 0));
        EXPECT_EQ(app.client.explicitReloads.size(), reloads + (each.reloadable ? 1 : 0));
    }
}

TEST_F(ConversationCommandsTest, MenuItemsFollowTheFocusedConversation)
{
    const auto describe = [](const std::vector<ConversationMenuItem> &items) {
        std::vector<std::tuple<std::string, std::string, bool>> shown;
        for (const ConversationMenuItem &item : items)
            shown.emplace_back(item.title.toStdString(), item.shortcut.toString().toStdString(), item.enabled);
        return shown;
    };
    using Shown = std::vector<std::tuple<std::string, std::string, bool>>;
    EXPECT_EQ(describe(ConversationMenuActions::itemsFor(nullptr)),
              (Shown{{"Send", "Ctrl+Return", false}, {"Stop", "Ctrl+.", false}, {"Reconnect and Reload", "", false}}));
    // A stand-in's shortcut does nothing.
    conversation->setDraft("Hello");
    for (const ConversationMenuItem &item : ConversationMenuActions::standIns())
        item.action();
    EXPECT_TRUE(conversation->outgoing().empty());

    ConversationMenuActions menu(commands());
    EXPECT_EQ(describe(menu.items()),
              (Shown{{"Send", "Ctrl+Return", true}, {"Stop", "Ctrl+.", false}, {"Reconnect and Reload", "", true}}));

    // A burst of changes is announced once, after the runtime has them.
    QSignalSpy changed(&menu, &ConversationMenuActions::changed);
    bool sendableWhenAnnounced = true;
    QObject::connect(&menu, &ConversationMenuActions::changed, &menu,
            [&] { sendableWhenAnnounced = menu.items().front().enabled; });
    conversation->setTurnID("turn-1");
    conversation->setNeedsRecordSave(true);
    ASSERT_TRUE(changed.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(sendableWhenAnnounced);
    EXPECT_EQ(describe(menu.items()),
              (Shown{{"Send", "Ctrl+Return", false}, {"Stop", "Ctrl+.", true}, {"Reconnect and Reload", "", false}}));

    // An item chosen through its shortcut while disabled does nothing.
    menu.items().front().action();
    EXPECT_TRUE(conversation->outgoing().empty());
    menu.items()[1].action();
    ASSERT_TRUE(waitUntil([&] { return app.client.interrupts.size() == 1; }));
}

} // namespace
} // namespace quorl::testing
