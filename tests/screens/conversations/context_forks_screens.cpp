#include "app/conversations/conversation_runtime.h"
#include "conversations/views/conversation_fork_control.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// Keeps the runtime a scene's control observes alive as long as the scene.
class ForkHolder final : public QObject {
public:
    using QObject::QObject;
    std::shared_ptr<ConversationRuntime> runtime;
};

QWidget *forkControl(ViewFixture &fixture, std::optional<std::string> error, bool unsaved)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *holder = new ForkHolder(root);
    holder->runtime = fixture.runtime("Checkout redesign");
    Conversation record = holder->runtime->record();
    record.sessionID = "4f1c2a9e-session";
    holder->runtime->setRecord(record);
    holder->runtime->setForkError(std::move(error));
    holder->runtime->setNeedsRecordSave(unsaved);
    layout->addWidget(new ConversationForkControl(fixture.root(), holder->runtime, false, {}));
    layout->addStretch(1);
    return root;
}

} // namespace

void addContextForksScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("context");
    catalog.add({area, QStringLiteral("fork-control"), {420, 80},
                 [](ViewFixture &fixture) { return forkControl(fixture, std::nullopt, false); }});
    catalog.add({area, QStringLiteral("fork-dialog"), {380, 170},
                 [](ViewFixture &) { return new ConversationForkDialog(false); }});
    catalog.add({area, QStringLiteral("fork-dialog-sample"), {380, 170},
                 [](ViewFixture &) { return new ConversationForkDialog(true); }});
    catalog.add({area, QStringLiteral("fork-not-confirmed"), {420, 130}, [](ViewFixture &fixture) {
                     return forkControl(fixture,
                                        "Fork not confirmed: The provider did not confirm a new session identity. No "
                                        "automatic retry was made.",
                                        false);
                 }});
    catalog.add({area, QStringLiteral("fork-record-unsaved"), {420, 160}, [](ViewFixture &fixture) {
                     return forkControl(fixture,
                                        "The provider created session 9b2d7c41-session, but saving its native record "
                                        "failed: disk I/O error",
                                        true);
                 }});
}

} // namespace quorl::testing
