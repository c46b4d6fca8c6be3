#include "app/agents/approval.h"
#include "conversations/views/prompts/question_prompt.h"
#include "conversations/views/transcript/approval_view.h"
#include "lifecycle/views/cards/where_to_look_card.h"
#include "lifecycle/views/place_line.h"
#include "lifecycle/views/show_opener.h"
#include "record/setup/surface.h"
#include "screens/screen_catalog.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/inert_desktop_files.h"

#include <QMenu>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

QString promptsArea()
{
    return QStringLiteral("prompts");
}

// Keeps what a scene's widgets point to alive for as long as they are.
class SceneHolder final : public QObject {
public:
    explicit SceneHolder(QObject *parent) : QObject(parent) {}
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
    QuestionDraft draft;
};

QWidget *promptsPage(QVBoxLayout *&layout, int margin = 16)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(14);
    return root;
}

QWidget *approval(std::string title, JSONValue detail, bool responding, bool always)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = promptsPage(layout, 0);
    Approval shown;
    shown.id = QUuid::createUuid();
    shown.title = std::move(title);
    shown.detail = std::move(detail);
    ApprovalView::Always grant;
    if (always)
        grant = [](const PermissionGrant &) {};
    layout->addWidget(new ApprovalView(shown, responding, [](bool, const auto &) {}, grant));
    layout->addStretch(1);
    return root;
}

JSONValue option(const std::string &label, const std::string &detail)
{
    return JSONValue::makeObject({{"label", label}, {"description", detail}});
}

QWidget *questions(std::vector<JSONValue> asked, QuestionDraft draft, std::optional<CodexQuestions> codex)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = promptsPage(layout, 0);
    auto *holder = new SceneHolder(root);
    holder->draft = std::move(draft);
    layout->addWidget(new QuestionPrompt(
        std::move(asked),
        {[holder] { return holder->draft; }, [holder](const QuestionDraft &now) { holder->draft = now; }}, false,
        std::move(codex), [](bool, const auto &) {}));
    layout->addStretch(1);
    return root;
}

Surface surface(const std::string &name, SurfaceKind kind, const std::string &target,
                std::optional<std::string> browser = {}, std::optional<std::string> profile = {})
{
    return Surface(name, kind, target, 1, std::nullopt, std::nullopt, false, std::move(browser), std::move(profile));
}

QWidget *cards()
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = promptsPage(layout);
    auto *holder = new SceneHolder(root);
    const ShowPlace places[] = {
        ShowPlace(surface("Staging site", SurfaceKind::browser, "http://localhost:5173", "google-chrome.desktop",
                          "Profile 1"),
                  "/checkout/review?basket=ann-2025-very-long-query-that-needs-cutting&step=3", {}),
        ShowPlace(surface("Recordings", SurfaceKind::design, "Screen recordings"), "~/Movies/checkout-flow.mov", {}),
        ShowPlace(surface("iPhone 15", SurfaceKind::simulator, "5D6F2A41-91C3-4E0B-8F7A-2C1D9E4B7A60"),
                  "shop://cart", {}),
        ShowPlace(surface("Figma board", SurfaceKind::design, "Checkout design"), "Frame “Review”", {}),
    };
    for (const ShowPlace &place : places)
        layout->addWidget(new WhereToLookCard(place, holder->opener, holder->browsers.catalog));
    layout->addStretch(1);
    return root;
}

QWidget *lineWithMenu()
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = promptsPage(layout);
    auto *holder = new SceneHolder(root);
    auto *line = new PlaceLine(ShowPlace(surface("Staging site", SurfaceKind::browser, "http://localhost:5173"),
                                         "/checkout", {}),
                               14, holder->opener, holder->browsers.catalog);
    layout->addWidget(line, 0, Qt::AlignLeft);
    QMenu *menu = line->openWithMenu(root);
    menu->setParent(root, Qt::Widget);
    menu->setObjectName(QStringLiteral("open-with"));
    menu->setFixedSize(menu->sizeHint());
    layout->addWidget(menu, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return root;
}

} // namespace

void addPromptsScreens(ScreenCatalog &catalog)
{
    const QString area = promptsArea();
    catalog.add({area, QStringLiteral("approval-bash"), {640, 220}, [](ViewFixture &) {
                     return approval("Bash",
                                     JSONValue::makeObject({{"command", "git status --short"},
                                                            {"cwd", "/home/ann/shop"},
                                                            {"reason", "Check which files changed before the commit."}}),
                                     false, true);
                 }});
    catalog.add({area, QStringLiteral("approval-file-change"), {640, 180}, [](ViewFixture &) {
                     return approval("Edit", JSONValue::makeObject({{"grantRoot", "/home/ann/shop/src"}}), false, true);
                 }});
    catalog.add({area, QStringLiteral("approval-json"), {640, 300}, [](ViewFixture &) {
                     return approval("WebFetch",
                                     JSONValue::makeObject({{"url", "https://docs.example.com/api"},
                                                            {"prompt", "Find the rate limits"},
                                                            {"headers", JSONValue::makeObject({{"Accept", "text/html"}})}}),
                                     false, true);
                 }});
    catalog.add({area, QStringLiteral("approval-responding"), {760, 200}, [](ViewFixture &) {
                     return approval("Bash", JSONValue::makeObject({{"command", "npm test"}, {"cwd", "/home/ann/shop"}}),
                                     true, true);
                 }});
    catalog.add({area, QStringLiteral("question-claude"), {720, 400}, [](ViewFixture &) {
                     return questions({JSONValue::makeObject(
                                          {{"question", "Which database should the shop use?"},
                                           {"header", "Storage"},
                                           {"options", JSONValue::makeArray(
                                                           {option("SQLite (Recommended)", "One file beside the app"),
                                                            option("Postgres", "A server to run and back up")})}})},
                                      {}, std::nullopt);
                 }});
    catalog.add({area, QStringLiteral("question-multi"), {720, 420}, [](ViewFixture &) {
                     QuestionDraft draft;
                     draft.current = 1;
                     draft.answers.selections[0] = {"Card"};
                     draft.answers.selections[1] = {"Reviews", "Search"};
                     return questions(
                         {JSONValue::makeObject({{"question", "How do people pay?"},
                                                 {"options", JSONValue::makeArray({option("Card", ""),
                                                                                   option("Invoice", "")})}}),
                          JSONValue::makeObject(
                              {{"question", "Which extras go into the first release?"},
                               {"multiSelect", true},
                               {"options", JSONValue::makeArray({option("Search", "Find products by name"),
                                                                 option("Reviews", "Stars and short texts"),
                                                                 option("Wish list", "")})}}),
                          JSONValue::makeObject({{"question", "What is the shop called?"},
                                                 {"options", JSONValue::makeArray({option("Corner Shop", "")})}})},
                         draft, std::nullopt);
                 }});
    catalog.add({area, QStringLiteral("question-codex-private"), {720, 300}, [](ViewFixture &) {
                     CodexQuestions codex;
                     codex.turnID = "turn-1";
                     QuestionDraft draft;
                     draft.answers.other[0] = "hunter2";
                     return questions({JSONValue::makeObject({{"id", "token"},
                                                              {"question", "Paste the deploy token for staging."},
                                                              {"header", "Deploy"},
                                                              {"isSecret", true}})},
                                      draft, codex);
                 }});
    catalog.add({area, QStringLiteral("where-to-look"), {760, 420}, [](ViewFixture &) { return cards(); }});
    catalog.add({area, QStringLiteral("place-line-menu"), {520, 360}, [](ViewFixture &) { return lineWithMenu(); }});
}

} // namespace quorl::testing
