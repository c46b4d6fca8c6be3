#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/file_access.h"
#include "governance/governance_document.h"
#include "governance/views/governance_new_sheet.h"
#include "screens/screen_catalog.h"
#include "shell/views/governance_window_view.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

// Nothing is written while a sheet is only drawn, so its library may lie
// anywhere.
QWidget *newDocumentSheet(GovernanceKind kind, bool filled)
{
    auto *sheet = new GovernanceNewSheet(GovernanceStore("/nonexistent/shop", kind), nullptr, {});
    if (filled) {
        sheet->nameField().setText(QStringLiteral("Form fields are labelled"));
        sheet->briefEditor().setPlainText(
            QStringLiteral("Every input in src/forms carries a visible label tied to it, never a placeholder "
                           "alone.\nSee AddressForm for the way we do it."));
    }
    return sheet;
}

constexpr const char *governanceWindowSample =
    "---\nname: Form fields are labelled\ndescription: Every input has a visible label.\nmatch: Form components\n"
    "matchCriteria:\n  globs:\n    - src/forms/**\n---\n"
    "# Form fields are labelled\n\nEvery input carries a visible label tied to it through its id, so a reader and "
    "a screen reader see the same name.\n\n## Why\n\nA placeholder disappears as soon as the person types, and with "
    "it the only hint of what the field wants.\n\n- Labels sit above their fields.\n- Hints go under the field, "
    "never inside it.\n";

// A document window over a project of its own, which lives as long as the
// scene.
class GovernanceWindowScene final : public QWidget {
public:
    enum class Shown { preview, edit, locked, details };

    GovernanceWindowScene(ViewFixture &fixture, Shown shown)
        : m_folder(), m_defaults(QString::fromStdString((folder() / "defaults.ini").string()), QSettings::IniFormat),
          m_host(fixture.app.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        const fs::path project = folder() / "shop";
        writeFileAtomically(project / ".quorl/patterns/form-fields.md", governanceWindowSample);
        GovernanceDetail::Services services(fixture.app.hub);
        services.conversations = &m_host.services;
        services.defaults = &m_defaults;
        auto *view = new GovernanceWindowView(
            fixture.root(),
            GovernanceWindowTarget{project, GovernanceKind::patterns, project / ".quorl/patterns/form-fields.md"},
            services);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(view);
        QElapsedTimer waited;
        waited.start();
        while (!view->loaded() && waited.elapsed() < 20'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!view->detail())
            return;
        QApplication::processEvents();
        // A conversation whose models are read draws without asking the
        // scene's agent for them.
        const GovernanceItem &item = view->detail()->document().item();
        if (auto runtime = fixture.root().openDocumentConversation(item, project)) {
            runtime->setModels({{"opus", "Opus"}});
            if (shown == Shown::locked)
                runtime->setTurnID("turn-1");
        }
        if (shown == Shown::details)
            view->detail()->setTab(GovernanceDetail::Tab::details);
        else if (shown != Shown::preview)
            view->detail()->setTab(GovernanceDetail::Tab::edit);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

private:
    QTemporaryDir m_folder;

    fs::path folder() const { return fs::weakly_canonical(fs::path(m_folder.path().toStdString())); }

    QSettings m_defaults;
    ConversationViewFixture m_host;
};

} // namespace

void addGovernanceWindowScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("governance");
    catalog.add({area, QStringLiteral("new-pattern-sheet"), {560, 440},
                 [](ViewFixture &) { return newDocumentSheet(GovernanceKind::patterns, true); }});
    catalog.add({area, QStringLiteral("new-principle-sheet"), {560, 440},
                 [](ViewFixture &) { return newDocumentSheet(GovernanceKind::principles, false); }});
    catalog.add({area, QStringLiteral("document-window-preview"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::preview);
                 }});
    catalog.add({area, QStringLiteral("document-window-edit"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::edit);
                 }});
    catalog.add({area, QStringLiteral("document-window-edit-locked"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::locked);
                 }});
    catalog.add({area, QStringLiteral("document-window-details"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::details);
                 }});
}

} // namespace quorl::testing
