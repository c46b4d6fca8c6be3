#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "governance/views/governance_reading.h"
#include "platform/theme/quorl_theme.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorl::testing {

namespace {

// A header row as the quick look and the document window carry them: the
// actions by state, an icon-only close, one disabled action.
QWidget *glassButtons()
{
    QVBoxLayout *column = nullptr;
    QWidget *page = canvasPage(column, {20, 20, 20, 20});
    const std::pair<const char *, const char *> actions[] = {
        {"arrow.up.circle", "Publish\u2026"},
        {"arrow.up.circle.fill", "Review\u2026"},
        {"arrow.down.circle.fill", "Update\u2026"},
        {"arrow.up.arrow.down.circle.fill", "Resolve\u2026"},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (const auto &[symbol, title] : actions)
        row->addWidget(new WorkspaceGlassAction(QString::fromUtf8(symbol), QString::fromUtf8(title), [] {}));
    row->addStretch(1);
    row->addWidget(new WorkspaceGlassButton(QStringLiteral("xmark"), QStringLiteral("Close preview"), [] {}));
    column->addLayout(row);
    auto *second = new QHBoxLayout;
    second->setSpacing(12);
    auto *disabled = new WorkspaceGlassAction(QStringLiteral("arrow.up.circle"), QStringLiteral("Publish\u2026"), [] {});
    disabled->setEnabled(false);
    second->addWidget(disabled);
    second->addWidget(new WorkspaceGlassAction(QStringLiteral("arrow.up.circle"),
                                               QStringLiteral("Publish this pattern to the shared registry\u2026"),
                                               [] {}));
    second->addStretch(1);
    column->addLayout(second);
    column->addStretch(1);
    return page;
}

// The card the reading view sits on in the quick look and the window.
class ReadingScene final : public QWidget {
public:
    ReadingScene(ViewFixture &fixture, const GovernanceItem &item, const QString &empty, const QString &hint)
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QuorlTheme::card.in(colours));
        setPalette(colours);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *reading = new GovernanceReading("/srv/shop", m_viewport, TranscriptLinkActions{}, fixture.clock);
        reading->showDocument(item, empty, hint);
        column->addWidget(reading);
    }

private:
    TranscriptViewport m_viewport;
};

GovernanceItem readingSample(bool written)
{
    GovernanceItem item;
    item.url = "/srv/shop/.quorl/patterns/api/errors-carry-a-reason.md";
    item.kind = GovernanceKind::patterns;
    item.name = "Errors carry a reason";
    item.summary = "Every failure that reaches the person says what went wrong and what to do next.";
    item.version = 3;
    item.folder = "api";
    item.categories = {"backend:api-design", "data:validation", "frontend:error-handling"};
    item.match = "HTTP handlers and form submissions";
    if (written)
        item.content = "## Why\n\nA bare \"Something went wrong\" leaves the person stuck. Name the cause and the "
                       "next step.\n\n## How\n\n- Return a `reason` with every 4xx and 5xx response.\n- Show it "
                       "under the field or in the banner that started the request.\n\n```ts\nthrow new "
                       "ApiError(422, 'The card number is too short.');\n```\n";
    return item;
}

} // namespace

void addGovernanceReadingScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("governance");
    catalog.add({area, QStringLiteral("glass-buttons"), {720, 140}, [](ViewFixture &) { return glassButtons(); }});
    catalog.add({area, QStringLiteral("reading"), {860, 620}, [](ViewFixture &fixture) {
                     return new ReadingScene(fixture, readingSample(true), QStringLiteral("Nothing written yet"),
                                             QStringLiteral("Edit opens it with its conversation."));
                 }});
    catalog.add({area, QStringLiteral("reading-empty-principle"), {760, 460}, [](ViewFixture &fixture) {
                     GovernanceItem item = readingSample(false);
                     item.kind = GovernanceKind::principles;
                     item.url = "/srv/shop/docs/principles/clarity.md";
                     item.name = "Say it once";
                     item.summary.clear();
                     item.categories.clear();
                     item.folder.clear();
                     item.version = 1;
                     return new ReadingScene(fixture, item, QStringLiteral("Nothing written yet"),
                                             QStringLiteral("This file has no content."));
                 }});
}

} // namespace quorl::testing
