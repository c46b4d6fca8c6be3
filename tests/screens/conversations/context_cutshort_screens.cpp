#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_time.h"
#include "conversations/views/conversation_archive_list.h"
#include "conversations/views/transcript/cut_short_callout.h"
#include "platform/desktop/file_reveal.h"
#include "screens/inert_openers.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

QString contextArea()
{
    return QStringLiteral("context");
}

// Keeps the runtime an archive list watches alive as long as the scene.
class RuntimeHolder final : public QObject {
public:
    using QObject::QObject;
    std::shared_ptr<ConversationRuntime> runtime;
};

QWidget *column(QVBoxLayout *&layout, int margin)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, margin, 0, margin);
    layout->setSpacing(0);
    return root;
}

// The top of a conversation sidebar: the callout over the start of the
// list, with three conversations cut short for three reasons.
QWidget *calloutWithThreeMarks(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    const auto checkout = fixture.runtime("Checkout: move the pay button above the basket summary on small screens");
    const auto search = fixture.runtime("Search results paging");
    const auto onboarding = fixture.runtime("Onboarding copy");
    root.shared().setConversations({checkout, search, onboarding});
    const Date now = fixture.now;
    const Date reset = now + std::chrono::hours(4) + std::chrono::minutes(30);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    root.shared().setCutShort({
        {checkout->id(), {CutShortMark::Reason::restart, now - std::chrono::minutes(42), std::nullopt, std::nullopt}},
        {search->id(),
         {CutShortMark::Reason::limit, now - std::chrono::minutes(20), "Resets " + abbreviatedDateTime(reset, british, fixture.london) + ".",
          reset}},
        {onboarding->id(),
         {CutShortMark::Reason::error, now - std::chrono::minutes(5),
          "Claude disconnected with unfinished work while it was rewriting the welcome screens and their tests",
          std::nullopt}},
    });

    QVBoxLayout *layout = nullptr;
    QWidget *page = column(layout, 10);
    layout->addWidget(new CutShortCallout(root, british, fixture.london));
    for (const char *title : {"Checkout: move the pay button above …", "Search results paging", "Onboarding copy"}) {
        auto *item = new QLabel(QString::fromUtf8(title));
        item->setContentsMargins(18, 6, 18, 6);
        layout->addWidget(item);
    }
    layout->addStretch(1);
    return page;
}

QWidget *archiveList(ViewFixture &fixture, bool withArchives)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = column(layout, 16);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *holder = new RuntimeHolder(page);
    std::vector<TranscriptEntry> entries{ViewFixture::entry("reply", "Assistant", "The tests pass now.")};
    if (withArchives) {
        const std::pair<const char *, const char *> archives[] = {
            {"image", "/home/ann/.claude/archives/checkout-screenshot-1280x800.png"},
            {"document", "/home/ann/.claude/archives/payment-provider-terms.pdf"},
            {"tool_result", "/home/ann/.claude/archives/npm-test-output-2026-01-09T08-00-00.txt"},
        };
        int index = 0;
        for (const auto &[kind, path] : archives) {
            TranscriptEntry entry = ViewFixture::entry("archive-" + std::to_string(index++), "Tool", "[Quorl pruned …]");
            entry.archive = TranscriptArchive{kind, path, 120'000, 30'000};
            entries.push_back(entry);
        }
    }
    holder->runtime = fixture.runtime("Checkout", entries);
    layout->addWidget(new ConversationArchiveList(holder->runtime, {}, std::make_shared<NoReveal>()));
    return page;
}

} // namespace

void addContextCutShortScreens(ScreenCatalog &catalog)
{
    const QString area = contextArea();
    catalog.add({area, QStringLiteral("cut-short-callout"), {320, 340}, calloutWithThreeMarks});
    catalog.add({area, QStringLiteral("archive-list"), {360, 520},
                 [](ViewFixture &fixture) { return archiveList(fixture, true); }});
    catalog.add({area, QStringLiteral("archive-list-empty"), {360, 160},
                 [](ViewFixture &fixture) { return archiveList(fixture, false); }});
}

} // namespace quorl::testing
