#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_store.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/fake_registry_service.h"
#include "registry/registry_account.h"
#include "registry/registry_browser_login.h"
#include "registry/registry_browser_model.h"
#include "registry/registry_keychain.h"
#include "registry/registry_library.h"
#include "registry/views/pattern_starter_cards.h"
#include "registry/views/registry_account_controls.h"
#include "registry/views/registry_review.h"
#include "registry/views/registry_sign_in_callout.h"
#include "registry/views/registry_sync_badge.h"
#include "registry/windows/registry_browser.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/views/view_fixture.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

constexpr const char *registryScreenUser = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";

// A browser that takes every sign-in address and never answers it, so a
// started sign-in waits.
class RegistryScreenBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &, DesktopOpenFailed) override {}
    void alert(const BrowserOpenFailure &) override {}
};

// The registry of a scene: the stand-in service with its answers, and the
// one library over it, owned by the scene's widget.
class RegistryScreenServices final : public QObject {
public:
    explicit RegistryScreenServices(bool configured)
        : defaults(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
          secrets(std::filesystem::path(folder.path().toStdString()) / "sign-in.json")
    {
        std::optional<RegistryConfiguration> configuration;
        if (configured)
            configuration = RegistryConfiguration{"127.0.0.1", "client", "audience", registry.base(),
                                                  "http://localhost:3000/callback", std::nullopt};
        auto account = std::make_unique<RegistryAccount>(
            configuration,
            RegistryAccount::Services{clock, browser, secrets, &defaults, registry.http(), registry.base(), 0});
        library = std::make_unique<RegistryLibrary>(
            std::move(account),
            RegistryLibrary::Services{clock, std::filesystem::path(folder.path().toStdString()) / "journal"});
        answer("GET /patterns", search({}));
    }

    // A sign-in still waiting ends with the scene, so nothing of it is left.
    ~RegistryScreenServices() override
    {
        if (RegistryBrowserLogin *login = library->account().login())
            login->cancel();
        // A sign-in the walk's press started ends with its cancelling, a
        // few turns later.
        for (int turn = 0; turn < 4 || (library->account().busy() && turn < 400); ++turn)
            QCoreApplication::processEvents();
    }

    void answer(const std::string &request, JSONValue reply)
    {
        answers.set(request, std::move(reply));
        registry.script(answers);
    }

    static JSONValue pattern(const std::string &id, const std::string &name, long long version,
                             const std::string &description, const std::string &body,
                             const std::string &author = registryScreenUser, const std::string &visibility = "public")
    {
        return JSONValue::makeObject({{"id", id},
                                      {"name", name},
                                      {"version", static_cast<std::int64_t>(version)},
                                      {"content", "---\nname: " + name + "\n---\n\n" + body + "\n"},
                                      {"contentHash", RegistryPattern::hash(body)},
                                      {"authorId", author},
                                      {"authorName", author == registryScreenUser ? "Ann Lee" : "Bo Park"},
                                      {"visibility", visibility},
                                      {"description", description},
                                      {"match", "Views that load data."},
                                      {"categories", JSONValue::makeArray({"frontend:async-handling", "ops:logging"})}});
    }

    static JSONValue search(std::vector<JSONValue> patterns)
    {
        JSONValue::Array found(patterns.begin(), patterns.end());
        const auto total = static_cast<std::int64_t>(found.size());
        return JSONValue::makeObject(
            {{"body", JSONValue::makeObject({{"patterns", JSONValue(std::move(found))}, {"total", total}})}});
    }

    void signIn(JSONValue user)
    {
        answer("GET /me", JSONValue::makeObject({{"body", std::move(user)}}));
        const RegistryConfiguration &configuration = *library->account().configuration();
        RegistryKeychain(secrets, registryTokenService(configuration))
            .save({"access", "refresh", clock.now() + std::chrono::hours(1)});
        runTask(library->account().restore());
    }

    // Starts a sign-in that waits for the browser until the scene goes.
    void startSignIn() { [[maybe_unused]] auto waiting = library->account().signIn(); }

    RegistryReview::Services reviewServices() { return {*library, clock, hub, nullptr, {}}; }

    FakeRegistryService registry;
    QTemporaryDir folder;
    QSettings defaults;
    ManualClock clock;
    RegistryScreenBrowser browser;
    OwnerFileSecretStore secrets;
    NotificationHub hub;
    JSONValue answers = JSONValue::makeObject();
    std::unique_ptr<RegistryLibrary> library;
};

JSONValue registryScreenUserJSON(bool withName = true)
{
    JSONValue user = JSONValue::makeObject({{"userId", registryScreenUser}, {"email", "ann@example.com"}});
    if (withName)
        user.set("name", "Ann Lee");
    return user;
}

// A page of the scene's size holding `content` with the canvas around it.
QWidget *registryScreenPage(QWidget *content, RegistryScreenServices *services, int margin = 24)
{
    auto *page = new QWidget;
    services->setParent(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(content);
    column->addStretch(1);
    return page;
}

GovernanceItem registryScreenFile(const std::filesystem::path &project, const std::string &name, const std::string &text)
{
    const std::filesystem::path file = GovernanceStore(project, GovernanceKind::patterns).directory() / name;
    writeFileAtomically(file, text);
    return GovernanceStore::parse(QByteArray::fromStdString(text), file, GovernanceKind::patterns, {});
}

AppModel &registryScreenSession(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, fixture.projectRoot);
    return opened ? *opened : root;
}

} // namespace

void addRegistryScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("registry");
    catalog.add({area, QStringLiteral("review-publish"), QSize(560, 560), [](ViewFixture &fixture) -> QWidget * {
                     auto *services = new RegistryScreenServices(true);
                     services->signIn(registryScreenUserJSON());
                     const GovernanceItem item = registryScreenFile(
                         fixture.projectRoot, "loading-states.md",
                         "---\nname: Loading states\ndescription: How a view shows that its data is on the way.\n"
                         "match: ''\nvisibility: private\n---\nShow a skeleton, never a spinner alone.\n");
                     auto *review = new RegistryReview(fixture.projectRoot, {item, std::nullopt}, {},
                                                       services->reviewServices());
                     runTask(review->load());
                     services->setParent(review);
                     return review;
                 }});
    catalog.add({area, QStringLiteral("review-side-by-side"), QSize(920, 680), [](ViewFixture &fixture) -> QWidget * {
                     auto *services = new RegistryScreenServices(true);
                     services->signIn(registryScreenUserJSON());
                     const GovernanceItem item = registryScreenFile(
                         fixture.projectRoot, "loading-states.md",
                         "---\nname: Loading states\ndescription: How a view shows that its data is on the way.\n"
                         "match: Views that load data.\ncategories: [frontend:async-handling]\nregistryId: p1\n"
                         "version: 2\nvisibility: public\n---\n# Loading states\n\nShow a skeleton, never a spinner "
                         "alone.\n\n- Keep the layout still.\n- Say what is loading.\n");
                     services->answer("GET /patterns/p1",
                                      JSONValue::makeObject({{"body", RegistryScreenServices::pattern(
                                                                          "p1", "Loading states", 4,
                                                                          "How a view shows that its data is on the way.",
                                                                          "# Loading states\n\nShow a skeleton for the "
                                                                          "first second, then a sentence.\n\n- Keep the "
                                                                          "layout still.\n- Say what is loading.\n- "
                                                                          "Offer a way out after ten seconds.")}}));
                     auto *review = new RegistryReview(fixture.projectRoot, {item, std::string("p1")}, {},
                                                       services->reviewServices());
                     runTask(review->load());
                     services->setParent(review);
                     return review;
                 }});
    catalog.add({area, QStringLiteral("page-results"), QSize(980, 740), [](ViewFixture &fixture) -> QWidget * {
                     auto *services = new RegistryScreenServices(true);
                     services->signIn(registryScreenUserJSON());
                     registryScreenFile(fixture.projectRoot, "loading-states.md",
                                        "---\nname: Loading states\nregistryId: p1\n---\nBody.\n");
                     using P = RegistryScreenServices;
                     services->answer(
                         "GET /patterns",
                         P::search({P::pattern("p1", "Loading states", 4, "How a view shows that its data is on the way.",
                                               "Body."),
                                    P::pattern("p2", "Error sentences", 2,
                                               "Every failure a person meets is one finished sentence that says what "
                                               "happened and what was kept, shown where the failure happened.",
                                               "Body.", registryScreenUser, "private"),
                                    P::pattern("p3", "Retry with backoff", 1, "", "Body.", "other-user"),
                                    P::pattern("p4", "Structured logs", 7, "One JSON object per line.", "Body.",
                                               "other-user")}));
                     auto *browser = new RegistryBrowser(registryScreenSession(fixture), fixture.projectRoot,
                                                         services->reviewServices());
                     services->setParent(browser);
                     runTask(browser->open());
                     // The public patterns, with the person's own among them.
                     browser->page().setMine(false);
                     runTask(browser->page().search());
                     return browser;
                 }});
    struct Starter {
        const char *name;
        bool configured;
        bool signedIn;
        bool running;
    };
    for (const Starter starter : {Starter{"starter-import", true, true, false},
                                  Starter{"starter-unavailable", false, false, false},
                                  Starter{"starter-running", true, false, true},
                                  Starter{"starter-sign-in", true, false, false}}) {
        catalog.add({area, QString::fromLatin1(starter.name), QSize(760, 320), [starter](ViewFixture &) -> QWidget * {
                         auto *services = new RegistryScreenServices(starter.configured);
                         if (starter.signedIn)
                             services->signIn(registryScreenUserJSON());
                         if (starter.running)
                             services->startSignIn();
                         return registryScreenPage(new PatternStarterCards(services->library->account(), {}, {}),
                                                   services);
                     }});
    }
    struct Controls {
        const char *name;
        bool signedIn;
        bool busy;
    };
    for (const Controls controls : {Controls{"account-signed-in", true, false}, Controls{"account-signed-in-busy", true, true},
                                    Controls{"account-signed-out", false, false},
                                    Controls{"account-signed-out-busy", false, true}}) {
        catalog.add({area, QString::fromLatin1(controls.name), QSize(620, 120), [controls](ViewFixture &) -> QWidget * {
                         auto *services = new RegistryScreenServices(true);
                         if (controls.signedIn)
                             services->signIn(registryScreenUserJSON());
                         if (controls.busy)
                             services->startSignIn();
                         return registryScreenPage(new RegistryAccountControls(*services->library), services);
                     }});
    }
    catalog.add({area, QStringLiteral("sign-in-callout"), QSize(620, 120), [](ViewFixture &) -> QWidget * {
                     auto *services = new RegistryScreenServices(true);
                     return registryScreenPage(new RegistrySignInCallout(services->library->account()), services);
                 }});
    catalog.add({area, QStringLiteral("sync-badges"), QSize(620, 80), [](ViewFixture &) -> QWidget * {
                     auto *page = new QWidget;
                     auto *row = new QHBoxLayout(page);
                     row->setContentsMargins(24, 24, 24, 24);
                     for (PatternSyncState state : allPatternSyncStates)
                         row->addWidget(new RegistrySyncBadge(state));
                     row->addStretch(1);
                     return page;
                 }});
}

} // namespace quorl::testing
