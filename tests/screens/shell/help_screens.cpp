#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/workspace_catalog.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "lifecycle/pages/workspace_search.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "screens/inert_openers.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/help/native_feedback_form.h"
#include "shell/help/native_guide.h"
#include "shell/help/native_guide_view.h"
#include "support/refused_opening.h"
#include "support/test_paths.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

class HelpScreensBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// A window of the help scenes with the signed-out registry account it shows,
// on a loopback port nobody listens on, so that a send fails at once.
class HelpScene final : public QWidget {
public:
    explicit HelpScene(ViewFixture &fixture)
        : account(RegistryConfiguration{"127.0.0.1", "client", "audience", "https://127.0.0.1:9/api",
                                        "http://localhost:3000/callback", std::nullopt},
                  {fixture.clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000})
    {
        setObjectName(QStringLiteral("helpScene"));
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }

    void hold(QWidget *content) { layout()->addWidget(content); }

    QTemporaryDir folder;
    HelpScreensBrowser browser;
    OwnerFileSecretStore secrets{std::filesystem::path(folder.path().toStdString()) / "sign-in.json"};
    QSettings defaults{folder.path() + QStringLiteral("/Quorl.conf"), QSettings::IniFormat};
    RegistryAccount account;
};

QWidget *guide(ViewFixture &fixture, const std::string &topic)
{
    auto *scene = new HelpScene(fixture);
    const std::filesystem::path resources = testSourcePath("../resources");
    AppModel *root = &fixture.root();
    RegistryAccount *account = &scene->account;
    auto *view = new NativeGuideView(NativeGuide::load(resources), resources, fixture.clock,
                                     [root, account](QWidget *parent) {
                                         return NativeFeedbackView::framed(new NativeFeedbackForm(*root, account),
                                                                           parent);
                                     });
    view->select(topic);
    scene->hold(view);
    // The topic's pictures are read off the main thread.
    waitUntil([view] {
        auto *pane = view->findChild<TranscriptView *>();
        return !pane || !pane->textView().toPlainText().contains(QStringLiteral("Loading image"));
    });
    return scene;
}

// The Feedback window just after a send that could not leave.
QWidget *feedbackAfterFailure(ViewFixture &fixture)
{
    auto *scene = new HelpScene(fixture);
    auto *view = new NativeFeedbackView(fixture.root(), &scene->account);
    scene->hold(view);
    NativeFeedbackForm &form = view->form();
    form.findChild<QPlainTextEdit *>(QStringLiteral("feedbackNote"))
        ->setPlainText(QStringLiteral("The Stories page forgets its filter when I switch projects."));
    view->findChild<QCheckBox *>(QStringLiteral("includeLog"))->setChecked(true);
    bool settled = false;
    QObject::connect(&form, &NativeFeedbackForm::settled, scene, [&settled] { settled = true; }, Qt::SingleShotConnection);
    form.send();
    waitUntil([&] { return settled; });
    return scene;
}

std::vector<WorkspaceDocument> searchDocuments(const std::filesystem::path &project)
{
    const std::filesystem::path patterns = project / ".quorl" / "patterns";
    return {
        {patterns / "logging.md", "Logging", WorkspaceDocument::Kind::pattern, "One line per event",
         "# Logging\n\nWrite **one line per event**, with the order id and the step it reached.\n\n"
         "- Log at the boundary: requests in, answers out.\n- Never log a card number or a token.\n",
         ""},
        {patterns / "log-levels.md", "Log levels", WorkspaceDocument::Kind::pattern, "When to warn",
         "Warn when a person will notice; log errors with their cause.", ""},
        {project / ".quorl" / "principles" / "observability.md", "Observable by default",
         WorkspaceDocument::Kind::principle, "Every change can be seen in the logs", "Every change logs.", ""},
    };
}

// The search page over three documents and two conversations, for "log".
QWidget *searchResults(ViewFixture &fixture)
{
    AppModel *opened = openSceneSession(fixture.root(), fixture.projectRoot);
    AppModel &session = opened ? *opened : fixture.root();
    RuntimeList conversations;
    for (const char *title : {"Add request logging to checkout", "Quieter logs in tests", "Move the pay button"}) {
        Conversation record = Conversation::create(Provider::claude, fixture.projectRoot.string(), fixture.now);
        record.title = title;
        conversations.push_back(std::make_shared<ConversationRuntime>(record, fixture.clock));
    }
    fixture.root().shared().setConversations(conversations);
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    static NoDocuments documents;
    auto *page = new WorkspaceSearch(session, documents);
    WorkspaceSnapshot snapshot;
    snapshot.documents = searchDocuments(fixture.projectRoot);
    page->showCatalog(snapshot);
    // Typed, so that the field shows the query its results are for; the
    // field hands it on after a pause, which the scene does not wait for.
    if (auto *field = page->findChild<QWidget *>(QStringLiteral("searchField")))
        if (auto *line = field->findChild<QLineEdit *>())
            line->setText(QStringLiteral("log"));
    page->setQuery(QStringLiteral("log"));
    return page;
}

QWidget *searchSheet(ViewFixture &fixture)
{
    static NoDocuments documents;
    auto *holder = new QWidget;
    auto *viewport = new TranscriptViewport(holder);
    auto *sheet = new WorkspaceSearchSheet(searchDocuments(fixture.projectRoot).front(), fixture.projectRoot,
                                           *viewport, fixture.clock, documents, [] {});
    sheet->setParent(holder);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    return holder;
}

} // namespace

void addHelpScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("workspace"), QStringLiteral("help-guide-topic"), QSize(1080, 720),
                 [](ViewFixture &fixture) { return guide(fixture, "from-idea-to-release"); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("help-guide-feedback"), QSize(1080, 720),
                 [](ViewFixture &fixture) { return guide(fixture, NativeGuideView::feedbackId); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("search-results"), QSize(1000, 600),
                 [](ViewFixture &fixture) { return searchResults(fixture); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("search-reading-sheet"), QSize(800, 640),
                 [](ViewFixture &fixture) { return searchSheet(fixture); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("feedback-after-failure"), QSize(720, 640),
                 [](ViewFixture &fixture) { return feedbackAfterFailure(fixture); }});
}

} // namespace quorl::testing
