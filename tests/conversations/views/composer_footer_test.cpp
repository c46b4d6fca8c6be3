#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/usage/context_limits.h"
#include "conversations/usage/prompt_cache_state.h"
#include "conversations/views/anchored_popup.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer_footer.h"
#include "conversations/views/composer/conversation_schedule.h"
#include "conversations/views/inspector/conversation_usage_summary.h"
#include "core/json/state_json.h"
#include "platform/desktop/desktop_entry_catalog.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class ComposerFooterTest : public ::testing::Test {
protected:
    ViewFixture fixture;
    AppModel &root = fixture.root();
    std::shared_ptr<ConversationRuntime> runtime = fixture.runtime("Checkout flow");

    Date now() const { return root.services().clock.now(); }

    static std::vector<QString> titles(QWidget &list)
    {
        std::vector<QString> result;
        for (QLabel *title : list.findChildren<QLabel *>(QStringLiteral("scheduledTitle")))
            result.push_back(title->text());
        return result;
    }
};

TEST_F(ComposerFooterTest, OneHourAheadClearsTheDraftAndListsAPendingRowWithCancel)
{
    ConversationScheduleButton button(root, runtime, false);
    ConversationScheduledMessages list(root, runtime);
    EXPECT_FALSE(button.enabled());
    runtime->setDraft("Ship the release notes");
    QApplication::processEvents();
    ASSERT_TRUE(button.enabled());
    button.toggle();
    ASSERT_TRUE(button.showing());
    EXPECT_EQ(button.popup()->width(), 370);
    EXPECT_EQ(button.picker()->dateTime().toMSecsSinceEpoch(),
              std::chrono::duration_cast<std::chrono::milliseconds>((now() + 300s).time_since_epoch()).count());

    button.popup()->findChild<QPushButton *>(QStringLiteral("+1 hour"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(button.showing());
    EXPECT_EQ(runtime->draft(), "");
    ASSERT_EQ(root.shared().scheduledMessages().size(), 1u);
    EXPECT_EQ(root.shared().scheduledMessages()[0].scheduledTime, now() + 1h);
    const auto shown = titles(list);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Scheduled · "))) << shown[0].toStdString();
    QPushButton *cancel = list.findChild<QPushButton *>(QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    cancel->click();
    QApplication::processEvents();
    EXPECT_TRUE(root.shared().scheduledMessages().empty());
    EXPECT_TRUE(titles(list).empty());
}

TEST_F(ComposerFooterTest, TheListTakesNoRoomWithoutMessagesAndScrollsBeyondTwo)
{
    ConversationScheduledMessages list(root, runtime);
    EXPECT_TRUE(list.isHidden());
    const auto message = [&](ScheduledMessage::State state, const char *text) {
        ScheduledMessage made = ScheduledMessage::create(runtime->id(), text, "default", now() - 1h, now());
        made.state = state;
        return made;
    };
    const ScheduledMessage failed = message(ScheduledMessage::State::rejected, "First");
    root.shared().setScheduledMessages({failed, message(ScheduledMessage::State::pending, "Second"),
                                        message(ScheduledMessage::State::unconfirmed, "Third"),
                                        ScheduledMessage::create(QUuid::createUuid(), "Elsewhere", "default", now(), now())});
    QApplication::processEvents();
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(titles(list), (std::vector<QString>{QStringLiteral("Scheduled message not sent"),
                                                  titles(list).at(1), QStringLiteral("Scheduled delivery unconfirmed")}));
    const QWidget *scroll = list.findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(scroll);
    EXPECT_LE(scroll->height(), 180);

    // "Dismiss" drops the message's recoverable outgoing copy; others stay.
    const std::string id = uppercaseUUID(failed.id);
    runtime->setOutgoing({{id, "First", OutgoingMessage::State::rejected, std::nullopt},
                          {"OTHER", "Kept", OutgoingMessage::State::unknown, std::nullopt}});
    list.dismiss(failed);
    QApplication::processEvents();
    ASSERT_EQ(runtime->outgoing().size(), 1u);
    EXPECT_EQ(runtime->outgoing()[0].id, "OTHER");
    // The list follows the store again, which never held these.
    EXPECT_TRUE(root.shared().scheduledMessages().empty());
    EXPECT_TRUE(list.isHidden());
}

TEST_F(ComposerFooterTest, AFailedRowShowsTwoLinesAtMostAndRestoresItsWholeText)
{
    ConversationScheduledMessages list(root, runtime);
    std::string text;
    for (int sentence = 0; sentence < 12; ++sentence)
        text += "Run the release checks again once the nightly build is in. ";
    text += "The end.";
    ScheduledMessage failed = ScheduledMessage::create(runtime->id(), text, "default", now() - 1h, now());
    failed.state = ScheduledMessage::State::rejected;
    failed.error = "Stopped before sending.";
    root.shared().setScheduledMessages({failed});
    list.resize(480, 200);
    list.show();
    QLabel *shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        shown = list.findChild<QLabel *>(QStringLiteral("scheduledText"));
        return shown && shown->isVisible();
    }));
    EXPECT_EQ(shown->text().count(u'\n'), 1);
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
    EXPECT_LE(shown->height(), 2 * shown->fontMetrics().lineSpacing());

    QPushButton *restore = list.findChild<QPushButton *>(QStringLiteral("Restore draft"));
    ASSERT_TRUE(restore);
    restore->click();
    EXPECT_EQ(runtime->draft(), text);
    restore->click();
    EXPECT_EQ(runtime->draft(), text);
    runtime->setDraft("Other words");
    restore->click();
    EXPECT_EQ(runtime->draft(), "Other words\n\n" + text);
    EXPECT_EQ(root.shared().scheduledMessages(), std::vector<ScheduledMessage>{failed}) << "never retried";
}

// A press outside a popup is handed on to what lies under it once the
// popup closes; on the popup's own button that would open it again.
TEST_F(ComposerFooterTest, APressOnThePopupsOwnButtonClosesItForGood)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new ConversationScheduleButton(root, runtime, false);
    layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
    window.setGeometry(100, 500, 400, 200);
    window.show();
    ASSERT_TRUE(testing::waitForWindowExposed(&window));
    runtime->setDraft("Ship it");
    QApplication::processEvents();
    QPushButton *clock = button->findChild<QPushButton *>(QStringLiteral("schedule"));
    AnchoredPopup *popup = button->popup();
    const auto pressAt = [popup](QPoint global) {
        testing::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(global));
    };

    button->toggle();
    ASSERT_TRUE(button->showing());
    pressAt(clock->mapToGlobal(clock->rect().center()));
    EXPECT_FALSE(button->showing());
    EXPECT_TRUE(popup->testAttribute(Qt::WA_NoMouseReplay));

    button->toggle();
    ASSERT_TRUE(button->showing());
    pressAt(window.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(button->showing());
    EXPECT_FALSE(popup->testAttribute(Qt::WA_NoMouseReplay)) << "a press elsewhere reaches its target";
}

TEST_F(ComposerFooterTest, AStagedAttachmentDisablesTheClockWithItsReason)
{
    ConversationScheduleButton button(root, runtime, false);
    runtime->setDraft("With a file");
    ConversationAttachment attachment;
    attachment.id = "A";
    attachment.name = "notes.txt";
    attachment.mediaType = "text/plain";
    attachment.data = QByteArray("notes");
    runtime->setStagedAttachments({attachment});
    QApplication::processEvents();
    QPushButton *clock = button.findChild<QPushButton *>(QStringLiteral("schedule"));
    EXPECT_FALSE(clock->isEnabled());
    EXPECT_EQ(clock->toolTip(), QStringLiteral("Scheduling supports text; send or remove attachments first"));
}

TEST_F(ComposerFooterTest, RestoringADraftAppendsAfterABlankLineUnlessItIsAlreadyThere)
{
    struct Case {
        const char *draft;
        const char *text;
        const char *result;
    };
    const Case cases[] = {
        {"", "Ship it", "Ship it"},
        {"Ship it", "Ship it", "Ship it"},
        {"Other words", "Ship it", "Other words\n\nShip it"},
        {"Other words\n\nShip it", "Ship it", "Other words\n\nShip it\n\nShip it"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConversationScheduledMessages::restoredDraft(c.draft, c.text), c.result) << c.draft;
}

TEST_F(ComposerFooterTest, TheBarChangesColourAtItsThresholdsAndMarksOnlyInside)
{
    using Fill = ContextUsageBar::Fill;
    const std::pair<double, Fill> fills[] = {{-0.5, Fill::green}, {0.5999, Fill::green}, {0.6, Fill::orange},
                                             {0.8499, Fill::orange}, {0.85, Fill::red}, {1.4, Fill::red}};
    for (const auto &[fraction, fill] : fills)
        EXPECT_EQ(ContextUsageBar::fillFor(fraction), fill) << fraction;
    struct Marks {
        std::int64_t capacity;
        std::optional<std::int64_t> soft;
        std::optional<std::int64_t> compact;
        bool softShown;
        bool compactShown;
    };
    const Marks marks[] = {
        {200'000, 200'000, 0, false, false},
        {200'000, 199'999, 150'000, true, true},
        {0, 100, 100, false, false},
        {200'000, std::nullopt, -5, false, false},
    };
    for (const Marks &m : marks) {
        const ContextUsageBar bar(500, m.capacity, m.soft, m.compact);
        EXPECT_EQ(bar.showsSoftMark(), m.softShown) << m.capacity;
        EXPECT_EQ(bar.showsCompactMark(), m.compactShown) << m.capacity;
    }
    EXPECT_DOUBLE_EQ(ContextUsageBar(500, 0, std::nullopt, std::nullopt).fraction(), 500.0);
}

TEST_F(ComposerFooterTest, TheCacheLabelTakesTheFirstFormThatHolds)
{
    const Date start = now();
    EXPECT_EQ(ConversationUsageSummary::cacheLabel(*runtime, start).text, QStringLiteral("Cache —"));
    PromptCacheState cache;
    cache.messageID = "m";
    cache.lastRequestAt = start;
    cache.ttl = 300;
    cache.promptTokens = 18'204;
    runtime->setPromptCache(cache);
    struct Case {
        Duration later;
        const char *text;
        const char *symbol;
    };
    const Case cases[] = {
        {48s, "Cache warm · 4m 12s left · 18.2k", "flame"},
        {299s, "Cache warm · 1s left · 18.2k", "flame"},
        {300s, "Cache cold · idle 5m 0s · 18.2k", "snowflake"},
        {423s, "Cache cold · idle 7m 3s · 18.2k", "snowflake"},
    };
    for (const Case &c : cases) {
        const auto label = ConversationUsageSummary::cacheLabel(*runtime, start + c.later);
        EXPECT_EQ(label.text.toStdString(), c.text);
        EXPECT_EQ(label.symbol.toStdString(), c.symbol);
    }
    EXPECT_EQ(ConversationUsageSummary::cacheAccessibilityValue(*runtime, start + 48s).toStdString(),
              "Warm, 4m 12s remaining, 18,204 prompt tokens");

    runtime->setPromptCache(std::nullopt);
    TranscriptEntry reported = ViewFixture::entry("r1", "Assistant", "Done.");
    reported.usage = TranscriptUsage{"msg-1", {200, 10, 18'000, 4}};
    runtime->replace({reported});
    EXPECT_EQ(ConversationUsageSummary::cacheLabel(*runtime, start).text.toStdString(), "Cache · 18.2k tokens");

    auto codex = fixture.runtime("Codex work");
    Conversation record = codex->record();
    record.provider = Provider::codex;
    codex->setRecord(record);
    CodexUsage usage;
    usage.last.input = 18'200;
    usage.last.cacheRead = 15'100;
    codex->setCodexUsage(usage);
    EXPECT_EQ(ConversationUsageSummary::cacheLabel(*codex, start).text.toStdString(), "Cache 83% · 15.1k");
    usage.last.cacheRead = 18'201;
    codex->setCodexUsage(usage);
    EXPECT_EQ(ConversationUsageSummary::cacheLabel(*codex, start).text.toStdString(), "Cache —");
}

TEST_F(ComposerFooterTest, TheCompactionSentenceFollowsTheMode)
{
    ContextLimits limits;
    limits.preserveRecentTurns = 1;
    limits.compactionMode = CompactionMode::atLimit;
    EXPECT_EQ(ConversationUsageSummary::compactionSummary(limits).toStdString(),
              "Quorl compacts at the soft limit, keeping the last 1 turn. Change this in Settings › Context.");
    limits.preserveRecentTurns = 0;
    limits.compactionMode = CompactionMode::atLimitAndWhenIdle;
    EXPECT_EQ(ConversationUsageSummary::compactionSummary(limits).toStdString(),
              "Quorl compacts at the soft limit, and before the prompt cache cools once the context passes 150k "
              "tokens, keeping the last 0 turns. Change this in Settings › Context.");
    limits.compactionMode = CompactionMode::off;
    EXPECT_EQ(ConversationUsageSummary::compactionSummary(limits).toStdString(),
              "Quorl’s compaction is off: the soft limit is a mark only. The provider still auto-compacts at its "
              "own threshold.");
}

TEST_F(ComposerFooterTest, TheFooterWrapsToTwoRowsBelowItsOneRowWidth)
{
    ComposerEditorHandle handle;
    ConversationComposerFooter footer(root, runtime, handle, false);
    footer.show();
    const int wide = footer.oneRowWidth();
    footer.resize(wide, footer.heightForWidth(wide));
    QApplication::processEvents();
    EXPECT_FALSE(footer.twoRows());
    EXPECT_EQ(footer.summary()->geometry().right(), footer.width() - 1);
    const QWidget *mark = footer.findChild<QWidget *>(QStringLiteral("subscription"));
    EXPECT_LT(footer.summary()->geometry().top(), mark->geometry().bottom()) << "one row";
    footer.resize(wide - 1, footer.heightForWidth(wide - 1));
    QApplication::processEvents();
    EXPECT_TRUE(footer.twoRows());
    EXPECT_GT(footer.heightForWidth(wide - 1), footer.heightForWidth(wide));
    EXPECT_EQ(footer.summary()->geometry().right(), footer.width() - 1);
    EXPECT_GT(footer.summary()->geometry().top(), mark->geometry().bottom());
}

// The notice goes by itself after a few seconds; a later press starts its
// time again, and a notice that took its place meanwhile stays.
TEST_F(ComposerFooterTest, DictationWithoutAWindowSetsANoticeThatGoesAfterAWhile)
{
    ComposerEditorHandle handle;
    ConversationComposerFooter footer(root, runtime, handle, false);
    EXPECT_EQ(footer.dictateButton()->toolTip(), QStringLiteral("Dictation needs the Dictel add-on (Ctrl+D)"));
    ComposerEditor editor(root, *runtime, handle, false);
    footer.dictateButton()->click();
    EXPECT_EQ(runtime->notice(), "Dictation needs the Dictel add-on on this computer.");
    fixture.app.clock.advance(5s);
    footer.dictateButton()->click();
    fixture.app.clock.advance(5s);
    EXPECT_EQ(runtime->notice(), "Dictation needs the Dictel add-on on this computer.")
        << "the second press shows it its whole time";
    fixture.app.clock.advance(3s);
    EXPECT_FALSE(runtime->notice());

    footer.dictateButton()->click();
    runtime->setNotice("Current work stopped.");
    fixture.app.clock.advance(10s);
    EXPECT_EQ(runtime->notice(), "Current work stopped.");
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

// With the add-on installed as a desktop entry whose program notes the link
// it was opened with: the composer's editor must hold the focus first.
TEST(ComposerFooterDictation, OpensTheAddOnOnlyOnceTheEditorTakesTheFocus)
{
    QTemporaryDir folder;
    const std::filesystem::path root(folder.path().toStdString());
    const std::filesystem::path opened = root / "opened";
    const std::filesystem::path program = root / "dictel";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root / "applications");
    std::ofstream(root / "applications" / "app.quorl.Dictel.desktop")
        << "[Desktop Entry]\nType=Application\nName=Dictel\nExec=" << program.string()
        << " %u\nMimeType=x-scheme-handler/dictel;\n";
    DesktopEntryCatalog catalog({}, {root / "applications"});
    ViewFixture fixture;
    fixture.app.applications = &catalog;
    AppModel &model = fixture.root();
    model.refreshAddOns();
    ASSERT_TRUE(model.dictelRecordApp());
    auto runtime = fixture.runtime("Checkout flow");

    ComposerEditorHandle handle;
    ConversationComposerFooter footer(model, runtime, handle, false);
    EXPECT_EQ(footer.dictateButton()->toolTip(), QStringLiteral("Dictate with Dictel (Ctrl+D)"));
    {
        ComposerEditor detached(model, *runtime, handle, false);
        footer.dictateButton()->click();
        EXPECT_EQ(runtime->notice(), "Dictation needs the Dictel add-on on this computer.");
        EXPECT_FALSE(std::filesystem::exists(opened));
    }

    runtime->setNotice(std::nullopt);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new ComposerEditor(model, *runtime, handle, false);
    layout->addWidget(editor);
    window.resize(420, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    footer.dictateButton()->click();
    EXPECT_EQ(runtime->notice(), std::nullopt);
    EXPECT_TRUE(handle.editor->hasFocus());
    ASSERT_TRUE(waitUntil([&] {
        std::error_code missing;
        return std::filesystem::file_size(opened, missing) == std::string("dictel://record").size();
    }));
    std::ifstream noted(opened);
    std::string link;
    std::getline(noted, link);
    EXPECT_EQ(link, "dictel://record");
}

} // namespace
} // namespace quorl::testing
