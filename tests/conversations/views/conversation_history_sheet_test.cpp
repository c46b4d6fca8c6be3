#include "app/agent_peer_fixture.h"
#include "app/agents/approval.h"
#include "app/model/app_shared.h"
#include "conversations/views/conversation_history_sheet.h"
#include "platform/theme/system_colours.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Sheet = ConversationHistorySheet;

TranscriptEntry sheetEntry(const std::string &id, const std::string &through, std::optional<std::string> before,
                           TranscriptCheckpoint::Unit unit = TranscriptCheckpoint::Unit::message)
{
    TranscriptEntry made;
    made.id = id;
    made.role = "Assistant";
    made.text = "said " + id;
    made.checkpoint = TranscriptCheckpoint{through, std::move(before), unit};
    return made;
}

// A conversation of either agent on a saved session with three entries,
// the last two of one message or turn.
std::unique_ptr<ConversationRuntime> shown(ManualClock &clock, Provider provider,
                                           std::optional<const char *> historyMode = "paginated")
{
    Conversation record = Conversation::create(provider, "/p", clock.now());
    record.sessionID = "S1";
    auto runtime = std::make_unique<ConversationRuntime>(record, clock);
    const auto unit = provider == Provider::codex ? TranscriptCheckpoint::Unit::turn : TranscriptCheckpoint::Unit::message;
    runtime->replace({sheetEntry("a", "M1", std::nullopt, unit), sheetEntry("b", "M2", "M1", unit),
                      sheetEntry("c", "M2", "M1", unit)});
    if (provider == Provider::codex) {
        JSONValue thread = JSONValue::makeObject({{"id", "S1"}});
        if (historyMode)
            thread.set("historyMode", *historyMode);
        runtime->codexHistory = CodexHistory{thread, {}};
    }
    return runtime;
}

ConversationHistorySelection chosen(const ConversationRuntime &runtime, std::size_t index,
                                    ConversationHistoryAction action)
{
    return *ConversationHistorySelection::make(action, runtime.entries().at(index), runtime);
}

TEST(ConversationHistorySheetRulesTest, AvailabilityAndTheOneNoticeFollowTheRuntime)
{
    constexpr auto rollback = ConversationHistoryAction::rollback;
    constexpr auto fork = ConversationHistoryAction::fork;
    const QString noEarlier = QStringLiteral("There is no earlier saved checkpoint. Start a new conversation for empty context.");
    const QString older = QStringLiteral("This Codex conversation uses an older history format without rollback support.");
    const QString changed =
        QStringLiteral("The conversation changed while this sheet was open. Close it and choose the message again.");
    struct Case {
        const char *name;
        Provider provider;
        std::optional<const char *> historyMode;
        std::size_t index;
        ConversationHistoryAction action;
        bool preview;
        std::function<void(ConversationRuntime &)> change;
        bool available;
        std::optional<QString> notice;
        bool red;
    };
    const auto none = [](ConversationRuntime &) {};
    const std::vector<Case> cases{
        {"a later Claude message", Provider::claude, {}, 1, rollback, false, none, true, std::nullopt, false},
        {"the first Claude message", Provider::claude, {}, 0, rollback, false, none, false, noEarlier, false},
        {"a fork of the first message", Provider::claude, {}, 0, fork, false, none, true, std::nullopt, false},
        {"a paged Codex thread", Provider::codex, "paginated", 0, rollback, false, none, true, std::nullopt, false},
        {"a Codex thread without a mode", Provider::codex, std::nullopt, 1, rollback, false, none, false, older, false},
        {"a Codex thread of another mode", Provider::codex, "whole", 1, rollback, false, none, false, older, false},
        {"that thread as a sample", Provider::codex, "whole", 1, rollback, true, none, true, std::nullopt, false},
        {"that thread forked", Provider::codex, "whole", 1, fork, false, none, true, std::nullopt, false},
        {"an approval waiting", Provider::claude, {}, 1, rollback, false,
         [](ConversationRuntime &r) { r.setApprovals({Approval{}}); }, false, std::nullopt, false},
        {"the agent at work", Provider::claude, {}, 1, fork, false,
         [](ConversationRuntime &r) { r.setTurnID("turn"); }, false, std::nullopt, false},
        {"a record to save", Provider::claude, {}, 1, rollback, false,
         [](ConversationRuntime &r) { r.setNeedsRecordSave(true); }, false, std::nullopt, false},
        {"a change running", Provider::claude, {}, 1, rollback, false,
         [](ConversationRuntime &r) { r.setForking(true); }, false, std::nullopt, false},
        {"a new entry", Provider::claude, {}, 1, fork, false,
         [](ConversationRuntime &r) { r.put(sheetEntry("d", "M3", "M2")); }, false, changed, true},
        {"a reload required", Provider::claude, {}, 1, rollback, false,
         [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }, false, changed, true},
        // The checkpoint rule stands above the stale selection.
        {"a reload required at the first message", Provider::claude, {}, 0, rollback, false,
         [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }, false, noEarlier, false},
    };
    for (const Case &test : cases) {
        ManualClock clock;
        const auto runtime = shown(clock, test.provider, test.historyMode);
        const ConversationHistorySelection selection = chosen(*runtime, test.index, test.action);
        test.change(*runtime);
        EXPECT_EQ(Sheet::available(*runtime, selection, test.preview), test.available) << test.name;
        const auto notice = Sheet::notice(*runtime, selection, test.preview);
        EXPECT_EQ(notice ? std::optional(notice->text) : std::nullopt, test.notice) << test.name;
        if (notice) {
            EXPECT_EQ(notice->red, test.red) << test.name;
        }
    }
}

TEST(ConversationHistorySheetRulesTest, TheDescriptionCountsTheRowsThatGoAndNamesTheUnit)
{
    ManualClock clock;
    const auto claude = shown(clock, Provider::claude);
    EXPECT_EQ(Sheet::description(chosen(*claude, 0, ConversationHistoryAction::rollback)),
              QStringLiteral("Remove this saved message and everything after it from this conversation’s future "
                             "context (3 displayed rows)."));
    // One row is still "rows".
    claude->replace({sheetEntry("a", "M1", std::nullopt), sheetEntry("b", "M2", "M1"), sheetEntry("c", "M3", "M2")});
    EXPECT_EQ(Sheet::description(chosen(*claude, 2, ConversationHistoryAction::rollback)),
              QStringLiteral("Remove this saved message and everything after it from this conversation’s future "
                             "context (1 displayed rows)."));
    const auto codex = shown(clock, Provider::codex);
    EXPECT_EQ(Sheet::description(chosen(*codex, 1, ConversationHistoryAction::rollback)),
              QStringLiteral("Remove this saved turn and everything after it from this conversation’s future "
                             "context (2 displayed rows)."));
    EXPECT_EQ(Sheet::description(chosen(*codex, 1, ConversationHistoryAction::fork)),
              QStringLiteral("Create a separate conversation through this saved turn, including all of its text and "
                             "tool results."));
}

class ConversationHistorySheetTest : public ::testing::Test {
protected:
    AgentPeerFixture peers;
    std::vector<std::string> events;

    std::shared_ptr<ConversationRuntime> listed()
    {
        auto runtime = peers.conversation(Provider::claude, "S1");
        runtime->replace({sheetEntry("a", "M1", std::nullopt), sheetEntry("b", "M2", "M1")});
        peers.model().shared().setConversations({runtime});
        return runtime;
    }
    std::unique_ptr<Sheet> present(const std::shared_ptr<ConversationRuntime> &runtime,
                                   ConversationHistorySelection selection, bool preview)
    {
        auto sheet = std::make_unique<Sheet>(peers.model(), runtime, std::move(selection), preview,
                                             [this](const QUuid &, bool shownAsSample) {
                                                 events.push_back(shownAsSample ? "opened sample" : "opened");
                                             });
        QObject::connect(sheet.get(), &QDialog::finished, [this](int result) {
            events.push_back(result == QDialog::Accepted ? "closed" : "cancelled");
        });
        sheet->open();
        return sheet;
    }
    static QPushButton *button(const Sheet &sheet, const char *name)
    {
        return sheet.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QString text(const Sheet &sheet, const char *name)
    {
        auto *label = sheet.findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&sheet) ? label->text() : QStringLiteral("<hidden>");
    }
};

TEST_F(ConversationHistorySheetTest, AForkClosesTheSheetAndThenOpensTheNewConversation)
{
    peers.bridge.on("session/fork", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S2"}})))
        .on("session/read", FakeReaction::reply(JSONValue::decode(R"({"messages": []})")));
    const auto runtime = listed();
    const auto sheet = present(runtime, chosen(*runtime, 1, ConversationHistoryAction::fork), false);
    EXPECT_EQ(sheet->width(), Sheet::sheetWidth);
    EXPECT_EQ(text(*sheet, "title"), QStringLiteral("Fork from this point?"));
    EXPECT_EQ(text(*sheet, "quote"), QStringLiteral("said b"));
    EXPECT_EQ(text(*sheet, "sample"), QStringLiteral("<hidden>"));
    EXPECT_EQ(button(*sheet, "confirm")->text(), QStringLiteral("Create fork"));
    button(*sheet, "confirm")->click();
    EXPECT_TRUE(runtime->forking());
    EXPECT_FALSE(button(*sheet, "cancel")->isEnabled());
    EXPECT_FALSE(button(*sheet, "confirm")->isEnabled());
    // Escape does nothing while the fork runs.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.get(), &escape);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(waitUntil([this] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"closed", "opened"}));
}

TEST_F(ConversationHistorySheetTest, AFailedRollbackKeepsTheSheetOpenWithItsOwnSentence)
{
    peers.bridge.on("session/rollback", FakeReaction::reply(JSONValue::decode(R"({"sessionId": "S1"})")));
    const auto runtime = listed();
    runtime->setForkError("An older fork failure.");
    const auto sheet = present(runtime, chosen(*runtime, 1, ConversationHistoryAction::rollback), false);
    EXPECT_EQ(text(*sheet, "title"), QStringLiteral("Roll back conversation?"));
    EXPECT_EQ(text(*sheet, "error"), QStringLiteral("<hidden>"));
    button(*sheet, "confirm")->click();
    ASSERT_TRUE(waitUntil([&runtime] { return !runtime->forking() && runtime->historyActionError(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(text(*sheet, "error"), QStringLiteral("Rollback not confirmed: The provider did not confirm a "
                                                   "replacement session. No automatic retry was made."));
    EXPECT_TRUE(button(*sheet, "cancel")->isEnabled());
    button(*sheet, "cancel")->click();
    EXPECT_EQ(events, (std::vector<std::string>{"cancelled"}));
}

TEST_F(ConversationHistorySheetTest, ASampleSaysSoAndAnEmptyEntryQuotesItsAttachment)
{
    const auto runtime = listed();
    TranscriptEntry attachment = sheetEntry("c", "M3", "M2");
    attachment.text.clear();
    runtime->replace({runtime->entries()[0], runtime->entries()[1], attachment});
    const auto sheet = present(runtime, chosen(*runtime, 2, ConversationHistoryAction::rollback), true);
    EXPECT_EQ(text(*sheet, "sample"), QStringLiteral("Gallery example · no provider calls"));
    EXPECT_EQ(text(*sheet, "quote"), QStringLiteral("Attachment message"));
    EXPECT_EQ(button(*sheet, "confirm")->text(), QStringLiteral("Roll back sample"));
    runtime->setHistoryReloadRequired(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(*sheet, "reloadNotice"),
              QStringLiteral("Close this sheet and reload the saved conversation before continuing."));
    EXPECT_EQ(text(*sheet, "notice"), QStringLiteral("The conversation changed while this sheet was open. Close it "
                                                    "and choose the message again."));
    // The stale choice is a warning, drawn in the red for text, not a
    // secondary note.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("notice"))->palette().color(QPalette::WindowText),
              SystemColours::redText.in(sheet->palette()));
    EXPECT_FALSE(button(*sheet, "confirm")->isEnabled());
}

} // namespace
} // namespace quorl::testing
