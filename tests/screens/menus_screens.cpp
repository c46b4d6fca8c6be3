#include "app/app_model.h"
#include "screens/screen_catalog.h"
#include "shell/attention_menu_model.h"
#include "shell/views/attention_menu.h"
#include "shell/views/attention_tray.h"
#include "support/views/view_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

QWidget *page(QBoxLayout *&layout)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QHBoxLayout(root);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    return root;
}

// The menu drawn in place, as it looks when it is open.
QWidget *opened(AttentionMenu *menu, QWidget *parent, const QString &name)
{
    menu->setParent(parent, Qt::Widget);
    menu->setObjectName(name);
    menu->setFixedSize(menu->sizeHint());
    return menu;
}

// The tray's icon for each label, with its tooltip under it.
QWidget *labels(const std::vector<std::pair<AttentionMenuLabel, QString>> &shown, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    int index = 0;
    for (const auto &[label, tip] : shown) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(column);
        icon->setObjectName(QStringLiteral("tray-icon-%1").arg(index));
        icon->setPixmap(AttentionTray::icon(label, column->palette()).pixmap(32, 32));
        auto *text = new QLabel(tip, column);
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
    QWidget *root = page(layout);
    auto *menu = new AttentionMenu;
    menu->setEntries(attentionMenuEntries(fixture.root(), {}));
    layout->addWidget(opened(menu, root, QStringLiteral("tray-menu")), 0, Qt::AlignTop);
    layout->addWidget(labels({{AttentionMenuLabel::of({}), QStringLiteral("Quorl")}}, root), 1);
    return root;
}

std::shared_ptr<ConversationRuntime> listed(AppModel &model, ViewFixture &fixture, const std::string &title,
                                            const fs::path &project)
{
    Conversation record = Conversation::create(Provider::claude, project.string(), fixture.now);
    record.title = title;
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    RuntimeList all = model.conversations();
    all.push_back(runtime);
    model.shared().setConversations(std::move(all));
    return runtime;
}

Approval approval(const std::string &title, JSONValue detail, std::vector<JSONValue> questions = {})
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
    QWidget *root = page(layout);
    AppModel &model = *(new ModelHolder(root, fixture))->model;
    const fs::path site = fixture.app.makeProject("harbour-site");
    const fs::path tools = fixture.app.makeProject("release-tools");
    model.openSession(site)->setWindowCount(1);
    model.openSession(tools);
    model.shared().setRecentProjects({{site.string()}, {tools.string()}});
    listed(model, fixture, "Checkout flow", site)
        ->setApprovals({approval("Bash", JSONValue::makeObject({{"command", "npm run test -- checkout"}}))});
    listed(model, fixture, "Payment retries", site)
        ->setApprovals({approval("Question", {},
                                 {JSONValue::makeObject({{"question", "Keep the old retry limit?\nIt is 3 now."}})})});
    listed(model, fixture, "Docs pass", site)->setNeedsAttention(true);
    listed(model, fixture, "Changelog", tools)->setNeedsAttention(true);
    listed(model, fixture, "Version bump", tools)->setTurnID("turn-1");
    listed(model, fixture, "Research spike", fixture.app.makeProject("scratch"))->setNeedsAttention(true);

    const std::vector<AttentionItem> items = AttentionItem::items(model.conversations());
    auto *menu = new AttentionMenu;
    menu->setEntries(attentionMenuEntries(model, items));
    layout->addWidget(opened(menu, root, QStringLiteral("tray-menu")), 0, Qt::AlignTop);
    std::vector<AttentionItem> finished;
    for (const AttentionItem &item : items)
        if (item.kind == AttentionItem::Kind::finished)
            finished.push_back(item);
    layout->addWidget(labels({{AttentionMenuLabel::of(items), QStringLiteral("Quorl: 5 conversations need you")},
                              {AttentionMenuLabel::of(finished), QStringLiteral("Quorl: 3 conversations need you")},
                              {AttentionMenuLabel::of({}), QStringLiteral("Quorl")}},
                             root),
                      1);
    return root;
}

} // namespace

void addMenusScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("menus");
    catalog.add({area, QStringLiteral("tray-menu-empty"), {520, 220}, emptyMenu});
    catalog.add({area, QStringLiteral("tray-menu"), {760, 420}, busyMenu});
}

} // namespace quorl::testing
