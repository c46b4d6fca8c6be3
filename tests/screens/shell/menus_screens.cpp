#include "app/conversations/conversation_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/menus/attention_menu.h"
#include "shell/menus/quorl_commands.h"
#include "shell/menus/quorl_menu_bars.h"
#include "shell/tray/attention_menu_model.h"
#include "shell/tray/attention_tray.h"
#include "support/views/view_fixture.h"
#include "workspace/terminal_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

QWidget *menusPage(QBoxLayout *&layout)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QHBoxLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    return root;
}

// The menu drawn in place, as it looks when it is open.
QWidget *openedMenu(AttentionMenu *menu, QWidget *parent, const QString &name)
{
    menu->setParent(parent, Qt::Widget);
    menu->setObjectName(name);
    menu->setFixedSize(menu->sizeHint());
    return menu;
}

// The tray's icon for each label, with its tooltip beside it.
QWidget *labels(const std::vector<AttentionMenuLabel> &shown, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    int index = 0;
    for (const AttentionMenuLabel &label : shown) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(column);
        icon->setObjectName(QStringLiteral("tray-icon-%1").arg(index));
        icon->setPixmap(AttentionTray::icon(label, column->palette()).pixmap(32, 32));
        auto *text = new QLabel(AttentionTray::toolTip(label), column);
        text->setObjectName(QStringLiteral("tray-tip-%1").arg(index++));
        row->addWidget(icon);
        row->addWidget(text);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return column;
}

QWidget *emptyMenu(ViewFixture &fixture)
{
    QBoxLayout *layout = nullptr;
    QWidget *root = menusPage(layout);
    auto *menu = new AttentionMenu;
    menu->setEntries(attentionMenuEntries(fixture.root(), {}, [] {}));
    layout->addWidget(openedMenu(menu, root, QStringLiteral("tray-menu")), 0, Qt::AlignTop);
    layout->addWidget(labels({AttentionMenuLabel::of({})}, root), 1);
    return root;
}

Approval menuApproval(const std::string &title, JSONValue detail, std::vector<JSONValue> questions = {})
{
    Approval made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.detail = std::move(detail);
    made.questions = std::move(questions);
    return made;
}

// A root model of the scene's own, since the fixture's is shared by the
// light and the dark drawing; it lives as long as the scene's widgets.
class ModelHolder final : public QObject {
public:
    ModelHolder(QObject *parent, ViewFixture &fixture) : QObject(parent), model(fixture.app.makeRoot(false)) {}
    std::unique_ptr<AppModel> model;
};

QWidget *busyMenu(ViewFixture &fixture)
{
    QBoxLayout *layout = nullptr;
    QWidget *root = menusPage(layout);
    AppModel &model = *(new ModelHolder(root, fixture))->model;
    const fs::path site = fixture.app.makeProject("harbour-site");
    const fs::path tools = fixture.app.makeProject("release-tools");
    openSceneSession(model, site)->setWindowCount(1);
    openSceneSession(model, tools);
    testing::replaceRecentProjects(model, {RecentProject(site.string()), RecentProject(tools.string())});
    fixture.app.listConversation(model, "Checkout flow", site.string())
        ->setApprovals({menuApproval("Bash", JSONValue::makeObject({{"command", "npm run test -- checkout"}}))});
    fixture.app.listConversation(model, "Payment retries", site.string())
        ->setApprovals({menuApproval("Question", {},
                                 {JSONValue::makeObject({{"question", "Keep the old retry limit?\nIt is 3 now."}})})});
    fixture.app.listConversation(model, "Docs pass", site.string())->setNeedsAttention(true);
    fixture.app.listConversation(model, "Changelog", tools.string())->setNeedsAttention(true);
    fixture.app.listConversation(model, "Version bump", tools.string())->setTurnID("turn-1");
    const fs::path scratch = fixture.app.makeProject("scratch");
    fixture.app.listConversation(model, "Research spike", scratch.string())->setNeedsAttention(true);

    const std::vector<AttentionItem> items = AttentionItem::items(model.conversations());
    auto *menu = new AttentionMenu;
    menu->setEntries(attentionMenuEntries(model, items, [] {}));
    layout->addWidget(openedMenu(menu, root, QStringLiteral("tray-menu")), 0, Qt::AlignTop);
    std::vector<AttentionItem> finished;
    for (const AttentionItem &item : items)
        if (item.kind == AttentionItem::Kind::finished)
            finished.push_back(item);
    const std::vector<AttentionItem> one(items.begin(), items.begin() + 1);
    layout->addWidget(labels({AttentionMenuLabel::of(items), AttentionMenuLabel::of(finished),
                              AttentionMenuLabel::of(one), AttentionMenuLabel::of({})},
                             root),
                      1);
    return root;
}

// The commands of a scene, kept as long as its widgets.
class CommandsHolder final : public QObject {
public:
    CommandsHolder(QObject *parent, AppModel &model)
        : QObject(parent), commands(model, {[] {}, [] {}, [](const QString &) {}, [](const auto &) {}})
    {
    }
    QuorlCommands commands;
};

// The bar as a window shows it, and under it every menu drawn open, the
// submenus beside their menu.
QWidget *menuBarPage(QuorlCommands &commands, QWidget *root)
{
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *bar = new QMenuBar(root);
    bar->setObjectName(QStringLiteral("menu-bar"));
    bar->setNativeMenuBar(false);
    QuorlMenuBars::fill(*bar, commands.menus());
    column->addWidget(bar);
    // Three rows, so each menu keeps its own width.
    std::vector<QMenu *> shown;
    std::vector<QString> names;
    // The menus of the bar, then their submenus: the tall View menu's row
    // and two more fit a small screen.
    std::vector<QMenu *> submenus;
    std::vector<QString> submenuNames;
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        const QString name = QStringLiteral("menu-") + top->text().remove(QLatin1Char('&')).toLower();
        shown.push_back(menu);
        names.push_back(name);
        for (QAction *item : menu->actions())
            if (item->menu()) {
                submenus.push_back(item->menu());
                submenuNames.push_back(name + QLatin1Char('-') +
                                       item->text().toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
            }
    }
    shown.insert(shown.end(), submenus.begin(), submenus.end());
    names.insert(names.end(), submenuNames.begin(), submenuNames.end());
    const std::vector<std::size_t> rowEnds{3, 6, shown.size()};
    std::size_t index = 0;
    for (const std::size_t end : rowEnds) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        for (; index < end && index < shown.size(); ++index) {
            QMenu *menu = shown[index];
            menu->setParent(root, Qt::Widget);
            menu->setObjectName(names[index]);
            menu->setFixedSize(menu->sizeHint());
            row->addWidget(menu, 0, Qt::AlignTop);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return root;
}

QWidget *projectMenuBar(ViewFixture &fixture)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    AppModel &model = *(new ModelHolder(root, fixture))->model;
    const fs::path site = fixture.app.makeProject("harbour-site");
    AppModel *session = openSceneSession(model, site);
    auto runtime = fixture.app.listConversation(*session, "Checkout flow", site.string());
    auto lint = model.newTerminalSession(site, fixture.app.environment, std::string("true"));
    lint->setTitle("npm run lint");
    auto tests = model.newTerminalSession(site, fixture.app.environment, std::string("true"));
    tests->setTitle("cargo test --workspace");
    model.shared().setCodeRunSessions({lint, tests});
    auto conversation = std::make_shared<ConversationCommands>();
    conversation->model = session;
    conversation->runtime = runtime;
    QuorlCommands &commands = (new CommandsHolder(root, model))->commands;
    CommandFocus focus;
    focus.projectSession = session;
    focus.conversationCommands = conversation;
    focus.findInTranscript = [] {};
    focus.document = CommandFocus::Document{[] {}, [] {}, [] {}};
    focus.canEdit = [](TextEditAction action) { return action != TextEditAction::redo; };
    focus.edit = [](TextEditAction) {};
    focus.minimise = [] {};
    focus.windows = {{QStringLiteral("harbour-site"), true, [] {}}, {QStringLiteral("Checkout flow"), false, [] {}}};
    commands.setFocus(std::move(focus));
    return menuBarPage(commands, root);
}

QWidget *launcherMenuBar(ViewFixture &fixture)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    AppModel &model = *(new ModelHolder(root, fixture))->model;
    QuorlCommands &commands = (new CommandsHolder(root, model))->commands;
    CommandFocus focus;
    focus.minimise = [] {};
    focus.windows = {{QStringLiteral("Quorl"), true, [] {}}};
    commands.setFocus(std::move(focus));
    return menuBarPage(commands, root);
}

} // namespace

void addMenusScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("menus");
    catalog.add({area, QStringLiteral("tray-menu-empty"), {520, 220}, emptyMenu});
    catalog.add({area, QStringLiteral("tray-menu"), {760, 420}, busyMenu});
    catalog.add({area, QStringLiteral("menu-bar-project"), {1000, 780}, projectMenuBar});
    catalog.add({area, QStringLiteral("menu-bar-launcher"), {1000, 700}, launcherMenuBar});
}

} // namespace quorl::testing
