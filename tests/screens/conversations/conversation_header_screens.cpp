#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/conversation_lifecycle_model.h"
#include "conversations/views/conversation_header.h"
#include "conversations/views/conversation_split.h"
#include "conversations/views/conversation_toolbar.h"
#include "platform/theme/quorl_theme.h"
#include "record/queries/stage_completion.h"
#include "screens/screen_catalog.h"
#include "screens/story_conversation.h"
#include "support/views/view_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

QString headerArea()
{
    return QStringLiteral("conversation-header");
}

// Keeps what the scene's headers point to alive for as long as they are.
class HeaderHolder final : public QObject {
public:
    HeaderHolder(QObject *parent, ViewFixture &fixture)
        : QObject(parent), lifecycle(fixture.clock, LifecycleReading{nullptr, fixture.london, "/home/ann"}),
          story(fixture.clock, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
    }

    ConversationLifecycleModel lifecycle;
    ConversationLifecycleModel story;
    std::vector<std::shared_ptr<ConversationRuntime>> runtimes;
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
};

// A developer conversation on the story "Checkout": drafted, so its
// subtasks stage is current, with one subtask approved, one waiting on
// the person's look and one to come. Filled once for both appearances.
Conversation subtasksConversation(ViewFixture &fixture)
{
    Conversation record = storyConversation(fixture, [&](const Item &story, const RoleConversation &row) {
        const Surface phone = fixture.addSurface("Phone");
        const Subtask cart = fixture.addSubtask(story.id, 0, "Cart and basket", phone.id);
        const Subtask totals = fixture.addSubtask(story.id, 1, "Totals with tax", phone.id);
        fixture.addSubtask(story.id, 2, "Receipt email");
        Show approved = fixture.addShow(story.id, cart.id, phone.id, row.id, fixture.minutesAgo(50));
        approved.verdict = ShowVerdict::approved;
        approved.verdictAt = fixture.minutesAgo(45);
        fixture.change(approved);
        const Show waiting = fixture.addShow(story.id, totals.id, phone.id, row.id, fixture.minutesAgo(30));
        fixture.addInput(InputKind::look, waiting.id, fixture.minutesAgo(30), std::nullopt, phone.id);
        fixture.add(StageCompletion(Stage::story(StoryStage::draft), story.id, fixture.minutesAgo(55), Party::quorl()));
    });
    record.title = "Checkout";
    return record;
}

ConversationHeader *header(HeaderHolder &holder, ViewFixture &fixture, Conversation record,
                           ConversationLifecycleModel &lifecycle, ConversationHeader::Inputs inputs)
{
    auto runtime = std::make_shared<ConversationRuntime>(std::move(record), fixture.clock);
    holder.runtimes.push_back(runtime);
    return new ConversationHeader(fixture.clock, *runtime, lifecycle, [](const InputPopoutTarget &) {},
                                  std::move(inputs));
}

QWidget *headerPage(QVBoxLayout *&layout)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return root;
}

QWidget *headers(ViewFixture &fixture)
{
    QVBoxLayout *layout = nullptr;
    QWidget *root = headerPage(layout);
    auto *holder = new HeaderHolder(root, fixture);
    const Conversation onStory = subtasksConversation(fixture);
    runTask(holder->story.load(fixture.store, fixture.projectRoot, onStory, onStory.id));

    ConversationHeader::Inputs working;
    working.state = ConversationHeaderState::working;
    working.statusLabel = QStringLiteral("Working");
    working.popOut = [] {};
    working.close = [] {};
    layout->addWidget(header(*holder, fixture, onStory, holder->story, std::move(working)));

    Conversation planner = ViewFixture::conversation(ConversationRole::planner, std::nullopt, fixture.minutesAgo(90),
                                                     fixture.projectRoot.string());
    planner.title = "Plan the spring release";
    ConversationHeader::Inputs failed;
    failed.state = ConversationHeaderState::error;
    failed.statusLabel = QStringLiteral("Error");
    failed.popOut = [] {};
    layout->addWidget(header(*holder, fixture, planner, holder->lifecycle, std::move(failed)));

    // A narrow dock: the long title moves the controls to a line of their own.
    Conversation adhoc = Conversation::create(Provider::codex, fixture.projectRoot.string(), fixture.now);
    adhoc.title = "Why does the checkout total round the tax twice on mixed baskets";
    ConversationHeader::Inputs docked;
    docked.state = ConversationHeaderState::waitingOnYou;
    docked.docked = true;
    docked.popOut = [] {};
    docked.close = [] {};
    auto *narrow = header(*holder, fixture, adhoc, holder->lifecycle, std::move(docked));
    narrow->setFixedWidth(360);
    auto *dockRow = new QHBoxLayout;
    dockRow->addWidget(narrow);
    dockRow->addStretch(1);
    layout->addLayout(dockRow);

    // The conversation's own window: the project's colours and its trail.
    ConversationHeader::Inputs windowed;
    windowed.state = ConversationHeaderState::question;
    windowed.palette = ProjectPalette(std::string("#e3ecf8"));
    auto *trail = new QLabel(QStringLiteral("Shop  ›  Conversations  ›  Checkout"));
    trail->setFont(QuorlTheme::font(13, QFont::Medium));
    QPalette colours = trail->palette();
    colours.setColor(QPalette::WindowText, QColor(0x1e3a5f));
    trail->setPalette(colours);
    windowed.trail = trail;
    layout->addWidget(header(*holder, fixture, onStory, holder->story, std::move(windowed)));
    layout->addStretch(1);
    return root;
}

QWidget *toolbar(ViewFixture &)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    struct Icon {
        const char *symbol;
        const char *name;
        bool selected;
    };
    const auto group = [&](std::vector<Icon> icons) {
        auto *made = new ConversationToolbarGroup;
        for (const Icon &icon : icons) {
            auto *control = new ConversationToolbarIcon(QString::fromLatin1(icon.symbol), icon.selected);
            control->setAccessibleName(QString::fromLatin1(icon.name));
            made->addControl(control);
        }
        layout->addWidget(made, 0, Qt::AlignLeft);
    };
    group({{"link", "Copy link", false}, {"arrow.up.right.square", "Pop out", false}, {"xmark", "Close", false}});
    group({{"bubble.left", "Conversation", true}, {"doc.text", "Files", false}, {"photo", "Images", false},
           {"info.circle", "Details", false}});
    layout->addStretch(1);
    return root;
}

QWidget *split(ViewFixture &fixture)
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *holder = new HeaderHolder(root, fixture);
    holder->defaults.setValue(QString::fromLatin1(ConversationSplit::storyKey), 0.4);
    const auto pane = [](const char *text) {
        auto *label = new QLabel(QString::fromUtf8(text));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(QuorlTheme::font(14));
        return label;
    };
    layout->addWidget(new ConversationSplit(holder->defaults, QString::fromLatin1(ConversationSplit::storyKey),
                                            ConversationSplit::defaultMinimum, pane("Story: Checkout"),
                                            pane("Conversation with the developer")));
    return root;
}

} // namespace

void addConversationHeaderScreens(ScreenCatalog &catalog)
{
    catalog.add({headerArea(), QStringLiteral("headers"), QSize(900, 520), headers});
    catalog.add({headerArea(), QStringLiteral("toolbar"), QSize(420, 160), toolbar});
    catalog.add({headerArea(), QStringLiteral("split"), QSize(900, 300), split});
}

} // namespace quorl::testing
