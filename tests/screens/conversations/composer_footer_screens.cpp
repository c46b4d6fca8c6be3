#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/prompt_cache_state.h"
#include "conversations/views/anchored_popup.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer_footer.h"
#include "conversations/views/composer/conversation_schedule.h"
#include "conversations/views/inspector/conversation_usage_summary.h"
#include "core/scheduled/scheduled_message.h"
#include "platform/theme/quorl_theme.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QVBoxLayout>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

QString footerArea()
{
    return QStringLiteral("composer-footer");
}

QWidget *footerPage(QVBoxLayout *&column, std::shared_ptr<ConversationRuntime> runtime,
                    std::shared_ptr<ComposerEditorHandle> handle = nullptr)
{
    QWidget *root = canvasPage(column);
    QObject::connect(root, &QObject::destroyed, [runtime, handle] {});
    return root;
}

// A Claude conversation on the one-million-token variant, so the default
// soft limit falls inside the bar, with the last answer's usage reported.
std::shared_ptr<ConversationRuntime> usageRuntime(ViewFixture &fixture)
{
    TranscriptEntry answer = ViewFixture::entry("a1", "Assistant", "The checks pass.");
    answer.usage = TranscriptUsage{"msg-1", {12, 480, 417'900, 2'488}};
    auto runtime = fixture.runtime("Checkout flow", {answer});
    Conversation record = runtime->record();
    record.sessionID = "session-1";
    runtime->setRecord(record);
    ContextSnapshot snapshot;
    snapshot.total = 420'400;
    snapshot.capacity = 1'000'000;
    snapshot.model = "claude-sonnet-4-5[1m]";
    snapshot.categories = {{"System prompt", 3'100, "used"}, {"System tools", 21'800, "used"},
                           {"MCP tools", 12'400, "used"},    {"Messages", 380'000, "used"},
                           {"Memory files", 2'200, "used"},  {"Custom agents", 600, "used"},
                           {"Skills", 300, "used"},          {"Free space", 579'600, "free"}};
    snapshot.compactThreshold = 955'000;
    snapshot.autoCompact = true;
    snapshot.captured = fixture.root().services().clock.now();
    runtime->setContextSnapshot(snapshot);
    return runtime;
}

void warmCache(ViewFixture &fixture, ConversationRuntime &runtime, Duration ago)
{
    PromptCacheState cache;
    cache.messageID = "msg-1";
    cache.lastRequestAt = fixture.root().services().clock.now() - ago;
    cache.ttl = 300;
    cache.promptTokens = 420'400;
    runtime.setPromptCache(cache);
}

QWidget *footerScene(ViewFixture &fixture)
{
    auto runtime = usageRuntime(fixture);
    warmCache(fixture, *runtime, 48s);
    auto handle = std::make_shared<ComposerEditorHandle>();
    QVBoxLayout *column = nullptr;
    QWidget *root = footerPage(column, runtime, handle);
    column->addWidget(new ConversationComposerFooter(fixture.root(), runtime, *handle, false));
    column->addStretch(1);
    return root;
}

QWidget *popupScene(QWidget *owner, QFrame *popup)
{
    popup->setParent(owner, Qt::Widget);
    owner->layout()->addWidget(popup);
    static_cast<QVBoxLayout *>(owner->layout())->addStretch(1);
    return owner;
}

QWidget *contextScene(ViewFixture &fixture)
{
    auto runtime = usageRuntime(fixture);
    QVBoxLayout *column = nullptr;
    QWidget *root = footerPage(column, runtime);
    auto *summary = new ConversationUsageSummary(fixture.root(), runtime, false, root);
    summary->hide();
    return popupScene(root, summary->buildContextDetails());
}

QWidget *cacheScene(ViewFixture &fixture, bool codex, Duration ago)
{
    auto runtime = usageRuntime(fixture);
    if (codex) {
        Conversation record = runtime->record();
        record.provider = Provider::codex;
        runtime->setRecord(record);
        runtime->setContextSnapshot(std::nullopt);
        CodexUsage usage;
        usage.last = {40'100, 18'200, 900, 15'100, std::nullopt, std::nullopt};
        usage.total = {120'000, 80'000, 4'000, 61'000, std::nullopt, std::nullopt};
        usage.capacity = 272'000;
        runtime->setCodexUsage(usage);
    } else {
        warmCache(fixture, *runtime, ago);
    }
    QVBoxLayout *column = nullptr;
    QWidget *root = footerPage(column, runtime);
    auto *summary = new ConversationUsageSummary(fixture.root(), runtime, false);
    column->addWidget(summary, 0, Qt::AlignRight);
    return popupScene(root, summary->buildCacheDetails(fixture.root().services().clock.now()));
}

QWidget *scheduleScene(ViewFixture &fixture)
{
    auto runtime = fixture.runtime("Checkout flow");
    runtime->setDraft("Run the release checks again once the nightly build is in.");
    QVBoxLayout *column = nullptr;
    QWidget *root = footerPage(column, runtime);
    auto *button = new ConversationScheduleButton(fixture.root(), runtime, false, root);
    button->hide();
    QFrame *popup = button->popup();
    button->picker()->setDateTime(QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(
            (fixture.root().services().clock.now() + 300s).time_since_epoch())
            .count()));
    return popupScene(root, popup);
}

QWidget *rowsScene(ViewFixture &fixture)
{
    auto runtime = fixture.runtime("Checkout flow");
    const Date now = fixture.root().services().clock.now();
    const auto message = [&](ScheduledMessage::State state, const char *text, std::optional<std::string> error,
                             Duration ahead) {
        ScheduledMessage made = ScheduledMessage::create(runtime->id(), text, "default", now + ahead, now);
        made.state = state;
        made.error = std::move(error);
        return made;
    };
    fixture.root().shared().setScheduledMessages({
        message(ScheduledMessage::State::rejected,
                "Summarise yesterday's review comments, group them by the file they concern, and draft a reply "
                "to each reviewer that says what changed and what stays as it is, with the reasons.",
                "Stopped before sending.", -2h),
        message(ScheduledMessage::State::unconfirmed, "Check the deploy log and report any warnings.",
                "Delivery could not be confirmed.", -1h),
        message(ScheduledMessage::State::dispatching, "Start the nightly checks.", std::nullopt, -1min),
        message(ScheduledMessage::State::pending, "Run the release checks again once the nightly build is in.",
                std::nullopt, 3h),
    });
    QVBoxLayout *column = nullptr;
    QWidget *root = footerPage(column, runtime);
    auto *list = new ConversationScheduledMessages(fixture.root(), runtime);
    list->setFixedHeight(360);
    // All four states at once: the scroll area's cap is lifted for the picture.
    for (QWidget *child : list->findChildren<QWidget *>())
        if (child->objectName().isEmpty() && child->inherits("QScrollArea"))
            child->setFixedHeight(360);
    column->addWidget(list);
    column->addStretch(1);
    return root;
}

} // namespace

void addComposerFooterScreens(ScreenCatalog &catalog)
{
    catalog.add({footerArea(), QStringLiteral("footer-one-row"), {840, 80}, footerScene});
    catalog.add({footerArea(), QStringLiteral("footer-two-rows"), {520, 110}, footerScene});
    catalog.add({footerArea(), QStringLiteral("context-popover"), {400, 640}, contextScene});
    catalog.add({footerArea(), QStringLiteral("cache-warm"), {500, 500},
                 [](ViewFixture &fixture) { return cacheScene(fixture, false, 48s); }});
    catalog.add({footerArea(), QStringLiteral("cache-cold"), {500, 500},
                 [](ViewFixture &fixture) { return cacheScene(fixture, false, 423s); }});
    catalog.add({footerArea(), QStringLiteral("cache-codex"), {500, 400},
                 [](ViewFixture &fixture) { return cacheScene(fixture, true, 0s); }});
    catalog.add({footerArea(), QStringLiteral("schedule-popup"), {410, 300}, scheduleScene});
    catalog.add({footerArea(), QStringLiteral("scheduled-rows"), {560, 400}, rowsScene});
}

} // namespace quorl::testing
