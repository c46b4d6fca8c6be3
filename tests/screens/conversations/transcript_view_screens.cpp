#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/views/transcript/transcript_action_button.h"
#include "conversations/views/transcript/transcript_navigation.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "screens/screen_catalog.h"
#include "screens/transcript_fixture.h"
#include "support/views/view_fixture.h"
#include "widgets/text/text_find_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace quorl::testing {

namespace {

constexpr QSize sceneSize(1100, 820);

// The view at its scene size, with the jump control over its bottom edge as
// the conversation view places it.
struct ViewScene {
    QWidget *root = nullptr;
    TranscriptView *view = nullptr;
    TranscriptViewport *viewport = nullptr;
};

ViewScene transcriptView(ViewFixture &fixture)
{
    ViewScene scene;
    scene.root = new QWidget;
    scene.root->resize(sceneSize);
    scene.viewport = new TranscriptViewport(scene.root);
    scene.view = new TranscriptView(*scene.viewport, {}, fixture.clock, false, scene.root);
    // The fixture's pictures, drawn at once rather than read from disk.
    scene.view->setRendering([](const TranscriptRenderer &renderer, QTextDocument &into, const TranscriptEntry &entry,
                                bool expanded) {
        const TranscriptRenderer fixtureRenderer(renderer.assistantName(), fixtureImage, renderer.documentMode(),
                                                 renderer.scheme());
        fixtureRenderer.render(into, entry, expanded);
    });
    auto *column = new QVBoxLayout(scene.root);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scene.view);
    scene.viewport->expandedActivity = {{"activity-group:t3", true}, {"t3", true}, {"t5", true}, {"m3", true}};
    TranscriptViewInput input;
    input.entries = fixtureConversation();
    input.assistantName = QStringLiteral("Claude");
    input.runCode = [](const std::string &) {};
    input.historyAction = [](const TranscriptEntry &, ConversationHistoryAction) {};
    input.historyActionsEnabled = true;
    for (TranscriptEntry &entry : input.entries)
        if (entry.id == "m2" || entry.id == "m1")
            entry.checkpoint = TranscriptCheckpoint{entry.id, std::nullopt, TranscriptCheckpoint::Unit::message};
    // The reply gets a shell block, so its code carries Run beside Copy.
    for (TranscriptEntry &entry : input.entries)
        if (entry.id == "m4")
            entry.text += "\n\n```bash\n$ npm run lint -- --fix\n```\n";
    scene.view->update(input);

    auto *latest = new TranscriptNavigation(*scene.viewport, scene.root);
    latest->adjustSize();
    const auto place = [root = scene.root, latest] {
        latest->adjustSize();
        latest->move((root->width() - latest->width()) / 2, root->height() - latest->height() - 18);
    };
    QObject::connect(scene.viewport, &TranscriptViewport::canJumpToLatestChanged, latest, place);
    place();
    return scene;
}

// Runs once the scene is shown, when the view has its size and layout.
void onceShown(const ViewScene &scene, std::function<void()> step)
{
    QTimer::singleShot(0, scene.root, std::move(step));
}

// Scrolled so the entry's box starts `above` pixels below the top, with the
// pointer over it.
void showEntry(const ViewScene &scene, const std::string &id, int above)
{
    TranscriptTextView &text = scene.view->textView();
    for (const TranscriptTextView::Record &record : text.records()) {
        if (record.entry->id != id)
            continue;
        if (const auto box = text.entryBox(record)) {
            text.asPerson([&] { text.verticalScrollBar()->setValue(int(box->top()) - above); });
            text.setHoveredEntry(id);
        }
    }
}

QWidget *transcriptPersonScene(ViewFixture &fixture)
{
    const ViewScene scene = transcriptView(fixture);
    onceShown(scene, [scene] { showEntry(scene, "m1", 30); });
    return scene.root;
}

QWidget *transcriptReplyScene(ViewFixture &fixture)
{
    const ViewScene scene = transcriptView(fixture);
    onceShown(scene, [scene] {
        scene.viewport->find();
        scene.view->findBar().field().setText(QStringLiteral("basket"));
        scene.view->findBar().findNext();
        showEntry(scene, "m2", 300);
    });
    return scene.root;
}

QWidget *transcriptCodeScene(ViewFixture &fixture)
{
    const ViewScene scene = transcriptView(fixture);
    onceShown(scene, [scene] {
        scene.viewport->jumpToLatest();
        scene.view->textView().setHoveredEntry("m4");
    });
    return scene.root;
}

QWidget *transcriptMenuScene(ViewFixture &fixture)
{
    const ViewScene scene = transcriptView(fixture);
    onceShown(scene, [scene] {
        showEntry(scene, "m2", 200);
        TranscriptTextView &text = scene.view->textView();
        const QTextCursor code = text.document()->find(QStringLiteral("func rounded"));
        const QPoint at = text.cursorRect(code).center();
        QMenu *menu = text.contextMenuAt(at);
        menu->setParent(scene.root, Qt::Widget);
        menu->setFixedSize(menu->sizeHint());
        const QPoint place = text.viewport()->mapTo(scene.root, at);
        menu->move(place.x(), std::min(place.y(), scene.root->height() - menu->height() - 12));
        menu->show();
        menu->raise();
    });
    return scene.root;
}

} // namespace

void addTranscriptViewScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("transcript-view");
    catalog.add({area, QStringLiteral("person-hover-latest"), sceneSize, transcriptPersonScene, false});
    catalog.add({area, QStringLiteral("reply-hover-find"), sceneSize, transcriptReplyScene, false});
    catalog.add({area, QStringLiteral("code-copy-run"), sceneSize, transcriptCodeScene, false});
    catalog.add({area, QStringLiteral("context-menu"), sceneSize, transcriptMenuScene, false});
}

} // namespace quorl::testing
