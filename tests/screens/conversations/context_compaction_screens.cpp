#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/prompt_cache_note.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

TranscriptEntry said(const char *id, const char *role, const char *text)
{
    TranscriptEntry entry;
    entry.id = id;
    entry.role = role;
    entry.text = text;
    return entry;
}

// A conversation picked up after a long pause: the agent's reply comes
// after the note that its cache had cooled, and the compaction that
// followed is reported in the transcript.
QWidget *cooledCacheScene(ViewFixture &fixture)
{
    auto *root = new QWidget;
    auto *viewport = new TranscriptViewport(root);
    auto *view = new TranscriptView(*viewport, {}, fixture.clock, false, root);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    TranscriptEntry compacted = said("boundary", "Context compacted", "");
    compacted.compaction = TranscriptCompaction{180'000, 24'000};
    compacted.text = compacted.compaction->text();
    TranscriptViewInput input;
    input.entries = {
        said("m1", "You", "Back from lunch. Run the parser tests again and tell me what still fails."),
        PromptCacheNote::entry("msg_2", 156'000),
        said("m2", "Assistant", "Two cases still fail: both read a date with a numeric offset. I will fix the "
                                "reader next."),
        compacted,
    };
    input.assistantName = QStringLiteral("Claude");
    view->update(input);
    return root;
}

} // namespace

void addContextCompactionScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("context"), QStringLiteral("cache-cooled-and-compacted"), {900, 460}, cooledCacheScene});
}

} // namespace quorl::testing
