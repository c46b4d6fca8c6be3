#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/processes/cancellation_token.h"
#include "governance/governance_document.h"
#include "governance/views/governance_new_sheet.h"
#include "governance/windows/governance_window_view.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/fake_registry_service.h"
#include "registry/registry_account.h"
#include "registry/registry_keychain.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_tokens.h"
#include "screens/screen_catalog.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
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

// The pattern of the linked scenes as the registry last gave it (version
// 2); the person's own copy has been edited since.
std::string governanceLinkedSample(bool own)
{
    return std::string("---\nname: Form fields are labelled\ndescription: Every input has a visible label.\n"
                       "match: Form components\nregistryId: reg-forms\nversion: 2\nvisibility: public\n")
           + (own ? "lastSyncedHash: edited-since\n" : "")
           + "matchCriteria:\n  globs:\n    - src/forms/**\n---\n"
             "# Form fields are labelled\n\nEvery input carries a visible label tied to it through its id.\n";
}
constexpr const char *governanceScreenAuthor = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";

class GovernanceScreenBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// The registry a linked scene reads its copy from: the stand-in service
// answering for one pattern, signed in as its author or as nobody.
class GovernanceScreenRegistry {
public:
    GovernanceScreenRegistry(Clock &clock, const fs::path &folder, bool own)
        : m_defaults(QString::fromStdString((folder / "registry.ini").string()), QSettings::IniFormat),
          m_secrets(folder / "sign-in.json")
    {
        const RegistryConfiguration configuration{"127.0.0.1", "client", "audience", m_service.base(),
                                                  "http://localhost:3000/callback", std::nullopt};
        auto account = std::make_unique<RegistryAccount>(
            configuration,
            RegistryAccount::Services{clock, m_browser, m_secrets, &m_defaults, m_service.http(), m_service.base(), 0});
        library = std::make_unique<RegistryLibrary>(std::move(account), RegistryLibrary::Services{clock, folder / "journal"});
        // The person's own copy is at the file's version, from before their
        // edit; another author's has moved on to version 3.
        const std::string body = std::string("# Form fields are labelled\n\nEvery input carries a visible label "
                                             "tied to it through its id.")
                                 + (own ? " Before the edit." : "");
        JSONValue copy = JSONValue::makeObject(
            {{"id", "reg-forms"},
             {"name", "Form fields are labelled"},
             {"version", static_cast<std::int64_t>(own ? 2 : 3)},
             {"content", "---\nname: Form fields are labelled\n---\n\n" + body + "\n"},
             {"contentHash", RegistryPattern::hash(body)},
             {"authorId", own ? governanceScreenAuthor : "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e"},
             {"authorName", own ? "Ann Lee" : "Bo Park"},
             {"visibility", "public"},
             {"description", "Every input has a visible label."},
             {"match", "Form components"},
             {"categories", JSONValue::makeArray()}});
        JSONValue answers = JSONValue::makeObject();
        answers.set("GET /patterns/reg-forms", JSONValue::makeObject({{"body", std::move(copy)}}));
        if (own) {
            answers.set("GET /me", JSONValue::makeObject({{"body", JSONValue::makeObject({{"userId", governanceScreenAuthor},
                                                                                          {"name", "Ann Lee"}})}}));
            m_service.script(answers);
            RegistryKeychain(m_secrets, registryTokenService(configuration))
                .save({"access", "refresh", clock.now() + std::chrono::hours(1)});
            runTask(library->account().restore());
        } else {
            m_service.script(answers);
        }
    }

    std::unique_ptr<RegistryLibrary> library;

private:
    FakeRegistryService m_service;
    GovernanceScreenBrowser m_browser;
    QSettings m_defaults;
    OwnerFileSecretStore m_secrets;
};

// A document window over a project of its own, which lives as long as the
// scene.
class GovernanceWindowScene final : public QWidget {
public:
    enum class Shown { preview, edit, locked, details, linked, linkedOwn };

    GovernanceWindowScene(ViewFixture &fixture, Shown shown)
        : m_folder(), m_defaults(QString::fromStdString((folder() / "defaults.ini").string()), QSettings::IniFormat),
          m_host(fixture.app.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        const fs::path project = folder() / "shop";
        const bool linked = shown == Shown::linked || shown == Shown::linkedOwn;
        writeFileAtomically(project / ".quorl/patterns/form-fields.md",
                            linked ? governanceLinkedSample(shown == Shown::linkedOwn) : governanceWindowSample);
        GovernanceDetail::Services services(fixture.app.hub);
        services.conversations = &m_host.services;
        services.defaults = &m_defaults;
        if (linked) {
            m_registry = std::make_unique<GovernanceScreenRegistry>(fixture.app.clock, folder(),
                                                                    shown == Shown::linkedOwn);
            services.registry = m_registry->library.get();
        }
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
        // The window asks for the registry's copy only once it is shown;
        // the scene fetches it first, so the header draws it.
        if (linked)
            runTask(m_registry->library->refresh({view->detail()->document().item()}, CancellationToken()));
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
        else if (shown == Shown::edit || shown == Shown::locked)
            view->detail()->setTab(GovernanceDetail::Tab::edit);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

private:
    QTemporaryDir m_folder;

    fs::path folder() const { return fs::weakly_canonical(fs::path(m_folder.path().toStdString())); }

    QSettings m_defaults;
    ConversationViewFixture m_host;
    std::unique_ptr<GovernanceScreenRegistry> m_registry;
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
    catalog.add({area, QStringLiteral("document-window-linked"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::linked);
                 }});
    catalog.add({area, QStringLiteral("document-window-linked-own"), {1280, 800}, [](ViewFixture &fixture) {
                     return new GovernanceWindowScene(fixture, GovernanceWindowScene::Shown::linkedOwn);
                 }});
}

} // namespace quorl::testing
