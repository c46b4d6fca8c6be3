#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/lean_line.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/cards/lifecycle_tiles.h"
#include "lifecycle/views/cards/story_cards.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_board.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/segment_samples.h"
#include "lifecycle/views/work/runs_pane.h"
#include "lifecycle/windows/lifecycle_detail_window.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/cards/status_pill.h"
#include "widgets/layout/cell_rows.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/peeks/peek.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/words_field.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorl::testing {

namespace {

QWidget *kitPage(QWidget *content, int margin = 20)
{
    auto *holder = new QWidget;
    holder->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(content);
    return holder;
}

std::vector<CardLine> subtaskLines()
{
    return {{QUuid::createUuid(), "Write the payment form", "Done", true, false},
            {QUuid::createUuid(), "Check the card with the bank before the order is placed", "Review", false, true},
            {QUuid::createUuid(), "Show the receipt", "", false, false}};
}

InputChipModel answerChip()
{
    return {InputKind::answer, std::string("Shop"), QUuid::createUuid(), false, std::nullopt};
}

QWidget *storyCards()
{
    auto *grid = new QWidget;
    auto *rows = new LifecycleParts::Columns(300, 12, grid);
    const std::pair<StoryStatus, const char *> statuses[] = {
        {StoryStatus::upcoming, "Gift cards at checkout"},
        {StoryStatus::held, "Held until the tax rules land"},
        {StoryStatus::working, "Pay by card"},
        {StoryStatus::background, "Rebuild the search index"},
        {StoryStatus::question, "Which currencies to show"},
        {StoryStatus::review, "Receipts by email, with the order's lines and the shop's address"},
        {StoryStatus::failed, "Stock counts"},
        {StoryStatus::idle, "Coupons"},
        {StoryStatus::finished, "Sign in with email"},
    };
    for (const auto &[status, title] : statuses) {
        StoryCardValues story;
        story.title = title;
        story.status = status;
        story.segments = storyInSecondSubtask();
        story.subtasks = subtaskLines();
        if (status == StoryStatus::question || status == StoryStatus::review)
            story.chip = answerChip();
        if (status == StoryStatus::failed)
            story.warnings = {"Build started with no test", "The show's commit moved"};
        story.selected = status == StoryStatus::working;
        rows->addWidget(storyCard(story, [](const QUuid &) {}));
    }
    return kitPage(grid);
}

QWidget *epicAndLean()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    EpicCardValues epic;
    epic.title = "Checkout";
    epic.chip = InputChipModel{InputKind::signOff, std::nullopt, QUuid::createUuid(), false, std::nullopt};
    epic.segments = epicInSecondPhase();
    epic.note = "Planned with the shop owner; sent back once for a smaller first phase.";
    epic.stories = {{QUuid::createUuid(), "Pay by card", "Build", false, false},
                    {QUuid::createUuid(), "Receipts by email", "Look", false, true},
                    {QUuid::createUuid(), "Sign in with email", "Merged", true, false}};
    epic.warnings = {"Changed on the default branch outside any story"};
    column->addWidget(epicCard(epic, new StatusPill(QStringLiteral("In release 1.4"), StatusTone::moving, false)));
    LeanCardValues lean;
    lean.title = "Receipts by email, with the order's lines";
    lean.input = InputKind::look;
    lean.segments = storyInSecondSubtask();
    lean.time = "4m 05s";
    lean.timeHelp = "In Gate for 4m 05s";
    column->addWidget(leanCard(lean));
    LeanCardValues quiet;
    quiet.title = "Coupons";
    quiet.segments = storyInSecondSubtask();
    quiet.time = "2d";
    quiet.warnings = {"Build started with no test"};
    column->addWidget(leanCard(quiet));
    column->addWidget(new LifecycleParts::LeanLine({QUuid::createUuid(), QUuid::createUuid(), "Gift cards", InputKind::direction,
                                                    std::string("Waiting for your direction"),
                                                    LeanStory::Label{"Planner", SegmentState::current}, "2d",
                                                    "In Planner for 2d", false, std::nullopt, {}}));
    column->addWidget(new LifecycleParts::LeanLine({QUuid::createUuid(), QUuid::createUuid(), "Wish lists", std::nullopt,
                                                    std::nullopt, LeanStory::Label{"Planning", SegmentState::next},
                                                    "5h", "In Planning for 5h", false, std::nullopt, {}}));
    column->addStretch(1);
    return kitPage(content);
}

QWidget *board()
{
    std::vector<BoardColumn *> columns;
    const char *labels[] = {"Planned", "Building", "Review", "Done"};
    for (int index = 0; index < 4; ++index) {
        std::vector<QWidget *> items;
        for (int card = 0; card < (index == 1 ? 3 : 1 + index % 2); ++card) {
            StoryCardValues story;
            story.title = std::string(labels[index]) + " story " + std::to_string(card + 1);
            story.status = index == 0 ? StoryStatus::upcoming
                           : index == 1 ? StoryStatus::working
                           : index == 2 ? StoryStatus::review
                                        : StoryStatus::finished;
            story.segments = storyInSecondSubtask();
            if (index == 2)
                story.chip = answerChip();
            items.push_back(storyCard(story, [](const QUuid &) {}));
        }
        const auto count = static_cast<long long>(items.size());
        columns.push_back(new BoardColumn(QString::fromLatin1(labels[index]), count, index == 2, index == 0, items));
    }
    return new LifecycleBoard(288, 4, columns);
}

QWidget *tiles()
{
    std::vector<QWidget *> all;
    const char *names[] = {"Shop", "Admin app", "Mobile shop on a long device name", "Design", "Logs"};
    for (int index = 0; index < 5; ++index) {
        auto *trailing = new StatusPill(index == 1 ? QStringLiteral("Showing") : QStringLiteral("Idle"),
                                        index == 1 ? StatusTone::moving : StatusTone::plain, false);
        auto *head = new TileHead(QStringLiteral("safari"), QString::fromLatin1(names[index]), QStringLiteral("web"),
                                  trailing);
        std::vector<QWidget *> body{new ThemedLabel(QStringLiteral("http://localhost:300%1").arg(index),
                                                    LifecycleStyle::mutedForeground, QuorlTheme::font(12))};
        if (index % 2 == 0)
            body.push_back(new ThemedLabel(QStringLiteral("2 stories showing"), LifecycleStyle::foreground,
                                           QuorlTheme::font(12)));
        all.push_back(new LifecycleTile(index == 4, head, body));
    }
    return new LifecycleTileGrid(all);
}

void hoverRow(QWidget *row)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
}

QWidget *groupedTable()
{
    struct Row {
        const char *title;
        const char *note;
        const char *epic;
        const char *time;
        bool muted;
    };
    static const Row rows[] = {
        {"Pay by card", "Subtasks 2 of 3", "Checkout", "4m", false},
        {"Sign in with email", "Merged yesterday", "Accounts", "1d", true},
        {"Receipts by email", "Waiting for your look", "Checkout", "12m", false},
        {"Reset a password", "", "Accounts", "3h", false},
    };
    auto *table = new LifecycleTable({{QStringLiteral("Story"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                      {QStringLiteral("Stage"), Qt::AlignLeft | Qt::AlignVCenter, false},
                                      {QStringLiteral("Time"), Qt::AlignRight | Qt::AlignVCenter, false}},
                                     true);
    LifecycleTable::Rows lines;
    lines.count = 4;
    lines.id = [](int row) { return QString::fromLatin1(rows[row].title); };
    lines.group = [](int row) { return QString::fromLatin1(rows[row].epic); };
    lines.muted = [](int row) { return rows[row].muted; };
    lines.select = [](int) {};
    lines.menu = [](int, QMenu &menu) { menu.addAction(QStringLiteral("Open")); };
    lines.cells = [](int row) -> std::vector<QWidget *> {
        return {new TableTitle(QString::fromLatin1(rows[row].title),
                               QString::fromLatin1(rows[row].note), QFont::Medium),
                new StageBar(storyInSecondSubtask(), StageBarForm::compressed, true, {}, std::nullopt),
                new TableSecondary(QString::fromLatin1(rows[row].time), QStringLiteral("clock"))};
    };
    table->setRows(lines);
    hoverRow(table->row(2));
    return kitPage(table);
}

QWidget *heads()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(new LifecycleParts::AppWindowHead(QStringLiteral("questionmark.circle"), QStringLiteral("Help")));
    auto *more = new LifecycleParts::MoreMenu(QStringLiteral("More"), nullptr);
    column->addWidget(new LifecycleParts::PopoutHead(
        {[] {}, [] {}, false}, more, new KindTag(QStringLiteral("unit")), nullptr));
    column->addWidget(new LifecycleParts::PopoutHead({[] {}, [] {}, true}, nullptr,
                                                     new StatusPill(QStringLiteral("Approved"), StatusTone::done, false),
                                                     nullptr));
    auto *trail = new ThemedLabel(QStringLiteral("Shop  ›  Tests  ›  Checkout totals"), LifecycleStyle::headerText,
                                  QuorlTheme::font(13, QFont::Medium));
    column->addWidget(new LifecycleParts::PopoutHead(ProjectPalette(), trail,
                                                     new LifecycleParts::MoreMenu(QStringLiteral("More"), nullptr),
                                                     new KindTag(QStringLiteral("unit"))));
    column->addWidget(new LifecycleParts::Title(QStringLiteral("Checkout totals add tax once, for every line")));
    column->addStretch(1);
    return kitPage(content, 0);
}

QWidget *peekOverWindow()
{
    auto *window = groupedTable();
    auto *peek = new LifecycleParts::Peek(window, [](const QUuid &) {
        auto *popout = new QWidget;
        popout->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(popout);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new LifecycleParts::PopoutHead({[] {}, [] {}, false}, nullptr,
                                                         new KindTag(QStringLiteral("surface"))));
        column->addWidget(new LifecycleParts::Title(QStringLiteral("Shop")), 0);
        column->addStretch(1);
        return popout;
    });
    peek->setId(QUuid::createUuid());
    // Drawn as it stands once it has risen.
    peek->motion().pause();
    peek->motion().setCurrentTime(LifecycleParts::Peek::motionMilliseconds);
    return window;
}

QWidget *runsPane()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(new LifecycleParts::RunsPane(
        QStringLiteral("clock"), QStringLiteral("Runs"), QStringLiteral("last 4"),
        {{QUuid::createUuid(), "09:12", "Full run", "on main", "1m 04s", "passed", LifecycleRunLine::Tone::good, {}, {}},
         {QUuid::createUuid(), "09:40", "Checkout story",
          "a long detail that says which of the many steps of the run went wrong and why it matters", "12s", "failed",
          LifecycleRunLine::Tone::bad, {}, {}},
         {QUuid::createUuid(), "10:02", "Nightly", "", "", "running", LifecycleRunLine::Tone::blue, {}, {}},
         {QUuid::createUuid(), "10:05", "Your look", "", "", "waiting", LifecycleRunLine::Tone::waiting, {}, {}}}));
    row->addWidget(new LifecycleParts::RunsPane(QStringLiteral("play"), QStringLiteral("Shows"), QString(), {}));
    return content;
}

QWidget *layoutParts()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *document = new LifecycleParts::Document(QStringLiteral("Record"), 19.2);
    auto *block = new LifecycleParts::Block(QStringLiteral("Scopes"));
    auto *cards = new QWidget;
    auto *grid = new LifecycleParts::Columns(200, 12, cards);
    grid->addWidget(new OptionCard(QStringLiteral("Checkout"), QStringLiteral("Cart, payment and receipts."),
                                   QStringLiteral("Suggested")));
    grid->addWidget(new OptionCard(QStringLiteral("Accounts"), QStringLiteral("Sign in, sign up and passwords."),
                                   std::nullopt));
    grid->addWidget(new OptionCard(QStringLiteral("Search"), QString(), std::nullopt));
    block->column().addWidget(cards);
    document->column().addWidget(block);
    document->column().addWidget(new BoardGroupHeading(QStringLiteral("Planned tonight")));
    auto *more = new QWidget;
    auto *moreRow = new QHBoxLayout(more);
    moreRow->setContentsMargins(0, 0, 0, 0);
    moreRow->addWidget(new ThemedLabel(QStringLiteral("More actions"), LifecycleStyle::foreground, QuorlTheme::font(14.4)));
    moreRow->addWidget(new LifecycleParts::MoreMenu(QStringLiteral("More"), nullptr));
    moreRow->addStretch(1);
    document->column().addWidget(more);
    column->addWidget(document, 1);
    auto *verdict = new LifecycleParts::VerdictBar;
    verdict->column().addWidget(new LifecycleWordsField(QStringLiteral("What should change?"),
                                                        QStringLiteral("Make the button say Pay now"),
                                                        QStringLiteral("Redirect"), false, [] {}, [] {}));
    column->addWidget(verdict);
    return content;
}

QWidget *wordsField()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(new LifecycleWordsField(QStringLiteral("What should change?"), QString(),
                                              QStringLiteral("Redirect"), false, [] {}, [] {}));
    column->addWidget(new LifecycleWordsField(QStringLiteral("What should the investigation dig into?"),
                                              QStringLiteral("Why the totals differ\nonly on Sundays\nin the shop's zone"),
                                              QStringLiteral("Investigate"), true, [] {}, [] {}));
    column->addStretch(1);
    return kitPage(content);
}

QWidget *emptyState()
{
    return new LifecycleEmptyState(QStringLiteral("safari"), QStringLiteral("No surfaces yet"),
                                   QStringLiteral("Set up surfaces"), SetupPart::surfaces);
}

} // namespace

void addViewKit2Screens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("view-kit-2");
    catalog.add({area, QStringLiteral("story-cards"), {1000, 760}, [](ViewFixture &) { return storyCards(); }});
    catalog.add({area, QStringLiteral("epic-and-lean-cards"), {620, 520}, [](ViewFixture &) { return epicAndLean(); }});
    catalog.add({area, QStringLiteral("board"), {1200, 520}, [](ViewFixture &) { return board(); }});
    catalog.add({area, QStringLiteral("tiles-one-column"), {600, 560}, [](ViewFixture &) { return tiles(); }});
    catalog.add({area, QStringLiteral("tiles-two-columns"), {900, 420}, [](ViewFixture &) { return tiles(); }});
    catalog.add({area, QStringLiteral("tiles-three-columns"), {1300, 320}, [](ViewFixture &) { return tiles(); }});
    catalog.add({area, QStringLiteral("grouped-table"), {900, 360}, [](ViewFixture &) { return groupedTable(); }});
    catalog.add({area, QStringLiteral("heads"), {900, 360}, [](ViewFixture &) { return heads(); }});
    catalog.add({area, QStringLiteral("peek"), {1000, 600}, [](ViewFixture &) { return peekOverWindow(); }});
    catalog.add({area, QStringLiteral("runs-pane"), {1200, 400}, [](ViewFixture &) { return runsPane(); }});
    catalog.add({area, QStringLiteral("layout-parts"), {800, 520}, [](ViewFixture &) { return layoutParts(); }});
    catalog.add({area, QStringLiteral("words-field"), {700, 260}, [](ViewFixture &) { return wordsField(); }});
    catalog.add({area, QStringLiteral("empty-state"), {700, 420}, [](ViewFixture &) { return emptyState(); }});
    catalog.add({area, QStringLiteral("detail-not-open"), {760, 520}, [](ViewFixture &fixture) {
                     return new LifecycleDetailWindow(
                         fixture.root(), {"/nowhere/shop", LifecycleDetailTarget::Kind::item, QUuid::createUuid(), {}},
                         {}, nullptr);
                 }});
}

} // namespace quorl::testing
