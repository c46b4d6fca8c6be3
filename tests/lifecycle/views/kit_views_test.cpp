#include "lifecycle/engine/snapshot/lifecycle_warnings.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/card_text.h"
#include "lifecycle/views/cards/input_chip.h"
#include "lifecycle/views/cards/lean_line.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/cards/lifecycle_tiles.h"
#include "lifecycle/views/cards/story_cards.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_board.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/work/runs_pane.h"
#include "platform/theme/appearance.h"
#include "platform/theme/colour_scheme.h"
#include "support/user_input.h"
#include "support/views/tab_stops.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/layout/heads.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/words_field.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <numeric>

#include <gtest/gtest.h>

namespace quorl {
namespace {

InputChipModel chipFor(std::optional<QUuid> input, InputKind kind = InputKind::answer)
{
    return {kind, std::string("Shop"), input, false, std::string("Pick one")};
}

// Status circles of stories waiting on `input` or not, and whether each
// opens it.
struct CircleCase {
    const char *name;
    StoryStatus status;
    std::optional<InputChipModel> chip;
    bool opener;
    bool clickable;
};

std::vector<CircleCase> circleCases(const QUuid &input)
{
    return {
        {"question", StoryStatus::question, chipFor(input), true, true},
        {"review", StoryStatus::review, chipFor(input, InputKind::look), true, true},
        {"failed", StoryStatus::failed, chipFor(input), true, false},
        {"working", StoryStatus::working, chipFor(input), true, false},
        {"no input id", StoryStatus::question, chipFor(std::nullopt), true, false},
        {"no opener", StoryStatus::question, chipFor(input), false, false},
        {"no chip", StoryStatus::review, std::nullopt, true, false},
    };
}

TEST(StoryStatusCircle, OpensOnlyAQuestionOrReviewWithAnInputAndAnOpener)
{
    const QUuid input = QUuid::createUuid();
    for (const CircleCase &test : circleCases(input)) {
        SCOPED_TRACE(test.name);
        std::vector<QUuid> opened;
        InputOpener open;
        if (test.opener)
            open = [&opened](const QUuid &id) { opened.push_back(id); };
        StoryStatusCircle circle(test.status, test.chip, open);
        EXPECT_EQ(circle.clickable(), test.clickable);
        testing::mouseClick(&circle, Qt::LeftButton);
        EXPECT_EQ(opened.size(), test.clickable ? 1u : 0u);
        if (test.clickable) {
            EXPECT_EQ(opened[0], input);
        }
        const QString label = StoryStatusCircle::label(test.status, test.chip);
        EXPECT_EQ(circle.toolTip(), test.clickable ? QStringLiteral("Open: ") + label : label);
        EXPECT_EQ(circle.pulsing(), test.status == StoryStatus::working) << "only working pulses";
    }
    EXPECT_EQ(StoryStatusCircle::label(StoryStatus::question, chipFor(input)),
              QStringLiteral("Question \u00b7 Answer \u00b7 Shop"))
        << "the kind's title, never the chip's word";
    EXPECT_EQ(StoryStatusCircle::label(StoryStatus::idle, std::nullopt), QStringLiteral("Underway"));
    InputChipModel soon = chipFor(input);
    soon.soon = true;
    soon.surface.reset();
    EXPECT_EQ(StoryStatusCircle::label(StoryStatus::working, soon), QStringLiteral("Agent working \u00b7 Question"));
}

// The circle that opens an input is reached and pressed from the keyboard
// as the mouse reaches it, on a card of its own (a board's) as on one that
// opens its story (the epic's list): Tab comes to the card first, then to
// its circle; Return, Enter or Space on the circle opens the input, on the
// card the story. A circle that opens nothing takes no stop.
TEST(StoryStatusCircle, OneThatOpensAnInputIsAButtonTheKeyboardReachesAndPresses)
{
    const FocusRing focusRing;
    const QUuid input = QUuid::createUuid();
    for (const bool cardOpens : {false, true})
        for (const CircleCase &test : circleCases(input)) {
            SCOPED_TRACE(std::string(cardOpens ? "the epic's " : "a board's ") + test.name);
            std::vector<QUuid> opened;
            int storiesOpened = 0;
            StoryCardValues story;
            story.title = "Checkout";
            story.status = test.status;
            story.chip = test.chip;
            InputOpener open;
            if (test.opener)
                open = [&opened](const QUuid &id) { opened.push_back(id); };
            std::function<void()> openStory;
            if (cardOpens)
                openStory = [&storiesOpened] { ++storiesOpened; };
            QWidget window;
            auto *column = new QVBoxLayout(&window);
            auto *before = new QPushButton(QStringLiteral("Before"));
            column->addWidget(before);
            CardFrame *card = storyCard(story, open, openStory);
            column->addWidget(card);
            column->addWidget(new QPushButton(QStringLiteral("After")));
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(testing::waitForWindowActive(&window));
            auto *circle = card->findChild<StoryStatusCircle *>();
            ASSERT_TRUE(circle);
            ASSERT_EQ(circle->clickable(), test.clickable);

            std::vector<QWidget *> inCard;
            for (QWidget *stop : testing::tabStopsAfter(*before))
                if (stop == card || card->isAncestorOf(stop))
                    inCard.push_back(stop);
            std::vector<QWidget *> expected;
            if (cardOpens)
                expected.push_back(card);
            if (test.clickable)
                expected.push_back(circle);
            EXPECT_EQ(inCard, expected) << "the card, then its circle";

            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(circle);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->text(QAccessible::Name), StoryStatusCircle::label(test.status, test.chip));
            EXPECT_EQ(read->role() == QAccessible::Button, test.clickable);
            EXPECT_EQ(bool(read->state().focusable), test.clickable);
            if (!test.clickable)
                continue;
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
                circle->setFocus(Qt::TabFocusReason);
                EXPECT_EQ(focusRing.ringed(), circle);
                testing::keyClick(circle, key);
            }
            EXPECT_EQ(opened, std::vector<QUuid>(3, input));
            EXPECT_EQ(storiesOpened, 0) << "the circle's keys open the input, not the story";
            ASSERT_TRUE(read->actionInterface());
            read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(opened.size(), 4u) << "a screen reader presses it as the keys do";
            testing::mouseClick(circle, Qt::LeftButton);
            EXPECT_EQ(opened.size(), 5u) << "and still the mouse";
            if (cardOpens) {
                card->setFocus(Qt::TabFocusReason);
                testing::keyClick(card, Qt::Key_Return);
                EXPECT_EQ(storiesOpened, 1) << "Return on the card still opens its story";
                EXPECT_EQ(opened.size(), 5u);
            }
        }
}

TEST(StoryCard, ShowsItsLowerRowsOnlyWhileUnderway)
{
    StoryCardValues story;
    story.title = "Checkout";
    story.warnings = {"No test ran"};
    story.subtasks = {{QUuid::createUuid(), "Pay", "Build", false, false}};
    for (const StoryStatus status : {StoryStatus::upcoming, StoryStatus::held, StoryStatus::finished,
                                     StoryStatus::working, StoryStatus::idle}) {
        story.status = status;
        std::unique_ptr<CardFrame> card(storyCard(story, nullptr));
        const bool under = underway(status);
        EXPECT_EQ(card->findChild<WarningChip *>() != nullptr, under);
        EXPECT_EQ(card->findChild<StageBar *>() != nullptr, under);
        EXPECT_EQ(card->findChild<CardLines *>() != nullptr, under);
        const ThemedLabel &title = card->findChild<CardTitle *>()->title();
        EXPECT_EQ(title.palette().color(QPalette::WindowText).rgba(),
                  (status == StoryStatus::finished ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground)
                      .in(ColourScheme::light)
                      .rgba());
    }
    story.status = StoryStatus::working;
    story.warnings.clear();
    story.subtasks.clear();
    std::unique_ptr<CardFrame> bare(storyCard(story, nullptr));
    EXPECT_EQ(bare->findChild<WarningChip *>(), nullptr);
    EXPECT_EQ(bare->findChild<CardLines *>(), nullptr);
    EXPECT_NE(bare->findChild<StageBar *>(), nullptr) << "the bar stays, even with no segments";
}

// A card's wrapped words answer each width as the label they are would,
// from the heights they kept, and measure again in a new font: a height
// kept from the old font would clip the title or leave a gap under it.
TEST(CardText, AnswersEachWidthAsTheLabelWouldAndMeasuresAgainInANewFont)
{
    const QString words = QStringLiteral("A card title long enough to wrap over several lines at a narrow width");
    CardText text(words, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold));
    ThemedLabel label(words, LifecycleStyle::foreground, QuorlTheme::font(15.6, QFont::DemiBold));
    label.setWordWrap(true);
    for (const int width : {90, 160, 320, 90, 161, 160})
        EXPECT_EQ(text.heightForWidth(width), label.heightForWidth(width)) << "at " << width;
    const int small = text.heightForWidth(160);
    text.setFont(QuorlTheme::font(26));
    label.setFont(QuorlTheme::font(26));
    EXPECT_GT(text.heightForWidth(160), small);
    EXPECT_EQ(text.heightForWidth(160), label.heightForWidth(160));
}

TEST(CardFrame, SelectionWinsOverHoverAndLeanCardsPadLess)
{
    CardFrame selected(new QLabel(QStringLiteral("a")), nullptr, true, false);
    CardFrame plain(new QLabel(QStringLiteral("b")), nullptr, false, false);
    for (CardFrame *card : {&selected, &plain}) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(card, &enter);
    }
    ASSERT_TRUE(selected.tint());
    EXPECT_EQ(selected.tint()->opacity, 0.14);
    EXPECT_EQ(selected.outline().opacity, 0.7);
    ASSERT_TRUE(plain.tint());
    EXPECT_EQ(plain.tint()->opacity, 0.5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plain, &leave);
    EXPECT_FALSE(plain.tint()) << "away from the pointer only the card colour is left";
    const CardFrame::Padding lean = CardFrame::padding(true);
    EXPECT_EQ(lean.leading, 12);
    EXPECT_EQ(lean.trailing, 9.6);
    EXPECT_EQ(lean.top, 6);
    EXPECT_EQ(lean.bottom, 6);
}

TEST(CardLines, ColourTheStageByFinishedThenYoursThenMuted)
{
    const auto colour = [](const CardLine &line) { return CardLines::stageColour(line).in(ColourScheme::light); };
    EXPECT_EQ(colour({{}, "a", "Done", true, true}), LifecycleStyle::successText.in(ColourScheme::light));
    EXPECT_EQ(colour({{}, "a", "Look", false, true}), LifecycleStyle::amberStage.in(ColourScheme::light));
    EXPECT_EQ(colour({{}, "a", "Build", false, false}), LifecycleStyle::mutedForeground.in(ColourScheme::light));
}

// A story name of a megabyte (the plan tools take any length) is measured
// and cut only at its start, as a one-line label's text is: measured whole,
// it held the window at each paint of the card.
TEST(CardLines, MeasureOnlyTheStartOfAMegabyteName)
{
    const std::string name = "Print " + std::string(1'000'000, 'x');
    CardLines lines({{{}, name, "Build", false, false}});
    const QFontMetrics metrics(QuorlTheme::font(11));
    EXPECT_LT(lines.sizeHint().width(), metrics.horizontalAdvance(QString::fromStdString(name.substr(0, 20'000))));
    EXPECT_TRUE(lines.accessibleName().startsWith(QString::fromStdString(name)));
}

// The card lines as labels in rows lay them out: a name that gives way and
// a stage word at its right in each row, the first row set lower, a
// hairline over each row.
class CardLinesOfLabels final : public QWidget {
public:
    explicit CardLinesOfLabels(const std::vector<CardLine> &lines)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 0, 12, 5);
        column->setSpacing(0);
        for (const CardLine &line : lines) {
            auto *row = new QWidget(this);
            auto *pair = new QHBoxLayout(row);
            pair->setContentsMargins(0, m_rows.empty() ? 5 : 3, 0, 3);
            pair->setSpacing(10);
            auto *name = new ElidedLabel(QString::fromStdString(line.name),
                                         line.finished ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground,
                                         QuorlTheme::font(11), row);
            auto *stage = new ThemedLabel(QString::fromStdString(line.stage), CardLines::stageColour(line),
                                          QuorlTheme::font(10.5, line.yours ? QFont::Medium : QFont::Normal), row);
            stage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            pair->addWidget(name, 1, Qt::AlignBaseline);
            pair->addWidget(stage, 0, Qt::AlignBaseline);
            column->addWidget(row);
            m_rows.push_back(row);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor hairline = faded(LifecycleStyle::border.in(palette()), 0.7);
        painter.fillRect(QRect(0, 0, width(), 1), hairline);
        for (std::size_t index = 1; index < m_rows.size(); ++index)
            painter.fillRect(QRect(m_rows[index]->x(), m_rows[index]->y(), m_rows[index]->width(), 1), hairline);
    }

private:
    std::vector<QWidget *> m_rows;
};

QImage cardLinesDrawn(QWidget &lines, int width)
{
    lines.resize(width, lines.sizeHint().height());
    lines.show();
    QApplication::processEvents();
    return lines.grab().toImage();
}

TEST(CardLines, DrawEveryLineAsARowOfLabelsWould)
{
    const std::vector<CardLine> lines{
        {{}, "Pay by card", "Build", false, false},
        {{}, "Refund an order that was paid twice by mistake", "Your look", false, true},
        {{}, "Ship", "Merged", true, false},
        {{}, "Wrap\nonto one line", "", false, false},
    };
    CardLinesOfLabels labels(lines);
    CardLines drawn(lines);
    EXPECT_EQ(drawn.sizeHint(), labels.sizeHint());
    EXPECT_EQ(drawn.minimumSizeHint(), labels.minimumSizeHint());
    // Wide, cutting the long name short, and at the least width, where the
    // widest stage word leaves its name no room.
    for (const int width : {420, 180, drawn.minimumSizeHint().width()}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(cardLinesDrawn(drawn, width), cardLinesDrawn(labels, width));
    }
    EXPECT_EQ(drawn.accessibleName(),
              QStringLiteral("Pay by card: Build; Refund an order that was paid twice by mistake: Your look; "
                             "Ship: Merged; Wrap onto one line"));
}

TEST(WarningChip, ShowsTheFirstWarningAndHowManyMore)
{
    EXPECT_EQ(WarningChip::text({}), QString());
    WarningChip none({});
    EXPECT_TRUE(none.isHidden()) << "no warnings take no room";
    const std::vector<std::string> five = {"Build started with no test", "b", "c", "d", "e"};
    WarningChip chip(five);
    EXPECT_TRUE(chip.look().text.endsWith(QStringLiteral(" +4"))) << chip.look().text.toStdString();
    EXPECT_EQ(chip.toolTip().toStdString(), LifecycleWarnings::help(five, 8));
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("Warning: Build started with no test b c d e"));
    EXPECT_FALSE(WarningChip::text({"one"}).contains(QLatin1Char('+')));
}

// A table of rows "a", "b", "c" with a menu that records which row it was
// built for.
struct TableFixture {
    std::vector<std::string> names = {"alpha", "beta", "gamma"};
    std::vector<int> selected;
    std::vector<int> menus;

    LifecycleTable::Rows rows(bool withMenu)
    {
        LifecycleTable::Rows rows;
        rows.count = int(names.size());
        rows.id = [this](int row) { return QString::fromStdString(names[std::size_t(row)]); };
        rows.cells = [this](int row) -> std::vector<QWidget *> {
            return {new TableTitle(QString::fromStdString(names[std::size_t(row)]), std::nullopt, QFont::Medium),
                    new QLabel(QStringLiteral("1"))};
        };
        rows.muted = [](int row) { return row == 2; };
        rows.select = [this](int row) { selected.push_back(row); };
        if (withMenu)
            rows.menu = [this](int row, QMenu &menu) {
                menus.push_back(row);
                menu.addAction(QStringLiteral("Stop"));
            };
        return rows;
    }
};

void hover(QWidget *row, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(row, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
    }
}

// A secondary cell draws its symbol and text itself: it is as large as,
// and draws exactly as, a symbol view and a label in a box, with no text, a
// tab, a right-to-left text, a symbol, and at more room than it takes.
TEST(TableSecondary, IsAsLargeAndDrawsAsASymbolAndALabelWould)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<QString> symbol;
        QSize extra;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("4m"), std::nullopt, {}},
        {"no text", QString(), std::nullopt, {}},
        {"a tab", QStringLiteral("a\tb"), std::nullopt, {}},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), std::nullopt, {}},
        {"a symbol", QStringLiteral("Inbox"), QStringLiteral("book"), {}},
        {"more room", QStringLiteral("Inbox"), QStringLiteral("book"), {40, 12}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QWidget box;
        auto *row = new QHBoxLayout(&box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (test.symbol)
            row->addWidget(new SymbolView(*test.symbol, 11, LifecycleStyle::mutedForeground, &box));
        row->addWidget(new ThemedLabel(test.text, LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), &box));
        TableSecondary cell(test.text, test.symbol);
        EXPECT_EQ(cell.sizeHint(), box.sizeHint());
        EXPECT_EQ(cell.minimumSizeHint(), box.minimumSizeHint());
        EXPECT_EQ(cell.accessibleName(), test.text);
        box.resize(box.sizeHint() + test.extra);
        cell.resize(box.size());
        box.show();
        cell.show();
        EXPECT_EQ(cell.grab().toImage(), box.grab().toImage());
    }
}

// A secondary cell measured once keeps its size only while its font does:
// at another font it is as large as a label at that font.
TEST(TableSecondary, TakesTheSizeOfItsTextAtANewFont)
{
    const QString text = QStringLiteral("12 parts");
    TableSecondary cell(text, std::nullopt);
    const QSize before = cell.sizeHint();
    const QFont larger = QuorlTheme::font(24);
    cell.setFont(larger);
    const ThemedLabel label(text, LifecycleStyle::mutedForeground, larger);
    EXPECT_NE(cell.sizeHint(), before);
    EXPECT_EQ(cell.sizeHint(), label.sizeHint());
}

// A title cell draws its title and note itself: it is as large as, and
// draws exactly as, the two wrapping labels stacked it stands for, muted or
// not, wrapped at a narrow width or in one line at a wide one.
TEST(TableTitle, IsAsLargeAndDrawsAsItsTwoLabelsWould)
{
    const QString longTitle = QStringLiteral("Fix the checkout so the total is right after a coupon comes and goes");
    struct Case {
        const char *name;
        QString text;
        std::optional<QString> note;
        QFont::Weight weight;
        bool muted;
        int width;
    };
    const Case cases[] = {
        {"title alone", QStringLiteral("Gift cards"), std::nullopt, QFont::Medium, false, 300},
        {"with a note", QStringLiteral("Gift cards"), QStringLiteral("Epic: Checkout"), QFont::Medium, false, 300},
        {"muted", QStringLiteral("Gift cards"), QStringLiteral("Epic: Checkout"), QFont::Normal, true, 300},
        {"wrapped", longTitle, QStringLiteral("a note that wraps as well when narrow"), QFont::DemiBold, false, 90},
        {"an empty note", longTitle, QString(), QFont::Medium, false, 900},
        {"no title", QString(), QStringLiteral("Epic: Checkout"), QFont::Medium, false, 200},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QWidget labels;
        auto *title = new ThemedLabel(test.text, test.muted ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground,
                                      QuorlTheme::font(15.6, test.weight), &labels);
        title->setWordWrap(true);
        ThemedLabel *note = nullptr;
        if (test.note && !test.note->isEmpty()) {
            note = new ThemedLabel(*test.note, LifecycleStyle::mutedForeground, QuorlTheme::font(11), &labels);
            note->setWordWrap(true);
        }
        const auto hint = [](const QLabel &label) { return label.sizeHint().expandedTo(label.minimumSizeHint()); };
        TableTitle cell(test.text, test.note, test.weight);
        cell.setMuted(test.muted);
        EXPECT_EQ(cell.sizeHint().width(), std::max(hint(*title).width(), note ? hint(*note).width() : 0));
        const int height = title->heightForWidth(test.width) + (note ? 2 + note->heightForWidth(test.width) : 0);
        EXPECT_EQ(cell.heightForWidth(test.width), height);
        EXPECT_EQ(cell.accessibleName(), test.text);
        title->setGeometry(0, 0, test.width, title->heightForWidth(test.width));
        if (note)
            note->setGeometry(0, title->heightForWidth(test.width) + 2, test.width, note->heightForWidth(test.width));
        labels.resize(test.width, std::max(height, 1));
        cell.resize(labels.size());
        labels.show();
        cell.show();
        EXPECT_EQ(cell.grab().toImage(), labels.grab().toImage());
    }
}

TEST(LifecycleTable, HoversClicksAndMutesOnlyAsTheTableAllows)
{
    TableFixture fixture;
    LifecycleTable table({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true},
                          {QStringLiteral("Count"), Qt::AlignRight | Qt::AlignVCenter, false}},
                         true);
    table.setRows(fixture.rows(true));
    table.resize(600, 300);
    table.show();
    EXPECT_EQ(table.tableWidth(), 600 - LifecycleTable::actionsWidth);

    hover(table.row(0), true);
    hover(table.row(1), true);
    hover(table.row(0), false);
    EXPECT_EQ(table.hovered(), QStringLiteral("beta")) << "entering B before leaving A leaves B highlighted";
    testing::mouseClick(table.row(1), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(fixture.selected, std::vector<int>{1});
    auto *actions = table.row(1)->findChild<LifecycleParts::MoreMenu *>();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->toolTip(), QStringLiteral("Actions"));
    QMenu menu;
    actions->fill(menu);
    EXPECT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(fixture.menus, std::vector<int>{1});
    EXPECT_EQ(table.row(2)->findChild<TableTitle *>()->colour().light, LifecycleStyle::mutedForeground.light)
        << "a muted row's title is muted";
    EXPECT_EQ(table.row(1)->findChild<TableTitle *>()->colour().light, LifecycleStyle::foreground.light);

    LifecycleTable still({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, false);
    still.setRows(fixture.rows(true));
    still.resize(400, 200);
    still.show();
    hover(still.row(0), true);
    testing::mouseClick(still.row(0), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(still.hovered(), std::nullopt);
    EXPECT_EQ(fixture.selected, std::vector<int>{1}) << "a table that is not interactive calls nothing";
    EXPECT_NE(still.row(0)->findChild<LifecycleParts::MoreMenu *>(), nullptr) << "its actions still work";
}

TEST(LifecycleTable, FixedColumnsTakeTheirWidestCellAndGroupsCountTheirRows)
{
    TableFixture fixture;
    LifecycleTable table({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true},
                          {QStringLiteral("A rather long heading"), Qt::AlignLeft | Qt::AlignVCenter, false}},
                         true);
    LifecycleTable::Rows rows = fixture.rows(false);
    rows.group = [](int row) { return row == 1 ? QStringLiteral("A") : QStringLiteral("B"); };
    table.setRows(rows);
    table.resize(800, 400);
    table.show();
    ASSERT_EQ(table.sections().size(), 2u);
    EXPECT_EQ(table.sections()[0].rows, (std::vector<int>{0, 2}));
    const double heading = QFontMetricsF(QuorlTheme::font(11, QFont::Medium)).horizontalAdvance(
                               QStringLiteral("A rather long heading")) +
                           2 * LifecycleTable::padding;
    EXPECT_DOUBLE_EQ(table.widths().at(1), heading) << "a header wider than every cell sets the width";
    EXPECT_EQ(table.columnSpans()[1].second, heading);
    const double before = table.tableWidth();
    table.resize(800, 500);
    EXPECT_EQ(table.tableWidth(), before);
}

TEST(LifecycleTable, MakesRowsOnlyAsTheyComeIntoView)
{
    std::vector<std::string> names(2000);
    for (std::size_t index = 0; index < names.size(); ++index)
        names[index] = "row " + std::to_string(index);
    LifecycleTable::Rows rows;
    rows.count = int(names.size());
    rows.cells = [&names](int row) -> std::vector<QWidget *> {
        return {new QLabel(QString::fromStdString(names[std::size_t(row)]))};
    };
    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    auto *table = new LifecycleTable({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, false);
    scroller.setWidget(table);
    scroller.resize(600, 400);
    table->setRows(rows);
    scroller.show();
    QApplication::processEvents();
    const int first = table->madeRows();
    EXPECT_LT(first, 200) << "a long list is not made whole";
    ASSERT_GT(scroller.verticalScrollBar()->maximum(), 0);
    scroller.verticalScrollBar()->setValue(scroller.verticalScrollBar()->maximum());
    EXPECT_GT(table->madeRows(), first);
    EXPECT_LT(table->madeRows(), 400);
}

// A list set again that shows the same rows, as a page's reload every few
// seconds does, leaves what the person scrolled to where it stands: the
// rows above it keep the heights they stood at until they are made again,
// however much taller than the rest they wrap, and the table never shrinks
// under the scroller meanwhile; so too after a jump to the end that left
// rows between unmade, and over several reloads.
TEST(LifecycleTable, AListSetAgainKeepsTheTallRowsAboveTheViewAndItsPlace)
{
    std::vector<QString> titles(60);
    for (std::size_t index = 0; index < titles.size(); ++index)
        titles[index] = QStringLiteral("Item %1").arg(index);
    // Wrapping onto some forty lines each, in the column's width.
    for (const std::size_t tall : {2u, 5u, 9u, 30u})
        titles[tall] = QStringLiteral("a title that wraps onto many lines ").repeated(60);
    LifecycleTable::Rows rows;
    rows.count = int(titles.size());
    rows.id = [](int row) { return QString::number(row); };
    rows.key = [&titles](int row) { return titles[std::size_t(row)]; };
    rows.cells = [&titles](int row) -> std::vector<QWidget *> {
        return {new TableTitle(titles[std::size_t(row)], std::nullopt, QFont::Medium)};
    };
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jumped to the end" : "scrolled through");
        QScrollArea scroller;
        scroller.setWidgetResizable(true);
        auto *table = new LifecycleTable({{QStringLiteral("Item"), Qt::AlignLeft | Qt::AlignVCenter, true}}, false);
        scroller.setWidget(table);
        scroller.resize(800, 500);
        table->setRows(rows);
        scroller.show();
        QApplication::processEvents();
        QScrollBar &bar = *scroller.verticalScrollBar();
        while (bar.value() < bar.maximum()) {
            bar.setValue(jump ? bar.maximum() : bar.value() + bar.pageStep() / 2);
            QApplication::processEvents();
        }
        for (int turn = 0; turn < 10; ++turn)
            QApplication::processEvents();
        if (jump)
            ASSERT_LT(table->madeRows(), rows.count) << "rows between were left unmade";
        const int bottom = bar.value();
        const int height = table->height();
        const QRect lastPlace = table->row(rows.count - 1)->geometry();
        ASSERT_GT(height, 3000) << "the tall rows wrap";

        int lowest = height;
        int highest = height;
        for (int reload = 0; reload < 3; ++reload) {
            table->setRows(rows);
            for (int turn = 0; turn < 10; ++turn) {
                lowest = std::min(lowest, table->height());
                highest = std::max(highest, table->height());
                QApplication::processEvents();
            }
        }
        EXPECT_EQ(lowest, height);
        EXPECT_EQ(highest, height);
        EXPECT_EQ(bar.value(), bottom);
        EXPECT_EQ(table->row(rows.count - 1)->geometry(), lastPlace);
    }
}

// With the rows' looks, a fixed column takes the width of its widest cell
// over every row when the rows are set, also of one far below the visible
// part: scrolling through the list widens nothing. The cells of each look
// are made once to be measured, and a refill measures no look again.
// Stories titled by their number, each with its age from `ages`, the age
// their look; `made` counts the rows made.
LifecycleTable::Rows agedStories(const std::vector<QString> &ages, int *made = nullptr)
{
    LifecycleTable::Rows rows;
    rows.count = int(ages.size());
    rows.cells = [&ages, made](int row) -> std::vector<QWidget *> {
        if (made)
            ++*made;
        return {new TableTitle(QStringLiteral("Story ") + QString::number(row), std::nullopt, QFont::Medium),
                new TableSecondary(ages[std::size_t(row)], std::nullopt)};
    };
    rows.look = [&ages](int row, int) { return ages[std::size_t(row)]; };
    return rows;
}

// A Story and Age table, set in the scroller.
LifecycleTable *agedStoriesTable(QScrollArea &scroller)
{
    scroller.setWidgetResizable(true);
    auto *table = new LifecycleTable({{QStringLiteral("Story"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                      {QStringLiteral("Age"), Qt::AlignRight | Qt::AlignVCenter, false}},
                                     false);
    scroller.setWidget(table);
    return table;
}

TEST(LifecycleTable, WithLooksEveryRowIsMeasuredOnceSoScrollingWidensNoColumn)
{
    std::vector<QString> ages(2000, QStringLiteral("4m"));
    ages[1500] = QStringLiteral("a rather long age, far down the list");
    int made = 0;
    const LifecycleTable::Rows rows = agedStories(ages, &made);
    QScrollArea scroller;
    LifecycleTable *table = agedStoriesTable(scroller);
    scroller.resize(1200, 600);
    table->setRows(rows);
    EXPECT_EQ(made, 2) << "one row of each look is made to be measured";
    const TableSecondary far(ages[1500], std::nullopt);
    EXPECT_DOUBLE_EQ(table->widths().at(1), far.sizeHint().width() + 2 * LifecycleTable::padding);

    scroller.show();
    QApplication::processEvents();
    const ColumnWidths opened = table->widths();
    QScrollBar &bar = *scroller.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    int widened = 0;
    while (bar.value() < bar.maximum()) {
        bar.setValue(bar.value() + bar.pageStep());
        QApplication::processEvents();
        widened += table->widths() != opened ? 1 : 0;
    }
    EXPECT_EQ(widened, 0);
    EXPECT_GT(table->madeRows(), 1500);

    const int before = made;
    table->setRows(rows);
    EXPECT_EQ(made, before) << "the looks were measured already";
    EXPECT_EQ(table->widths(), opened);
}

// A list longer than a turn's measuring is measured over a few turns: the
// rows set hold the window no longer than a short list does, the widest
// cell far below still sets its column once the loop has turned, and a
// refill that shows the same keeps every column still meanwhile.
TEST(LifecycleTable, WithLooksALongListIsMeasuredOverTurnsAndARefillKeepsItsColumns)
{
    const int count = 3 * LifecycleTable::measuredAtOnce;
    std::vector<QString> ages(std::size_t(count), QStringLiteral("4m"));
    ages.back() = QStringLiteral("a rather long age, at the very end");
    const LifecycleTable::Rows rows = agedStories(ages);
    QScrollArea scroller;
    LifecycleTable *table = agedStoriesTable(scroller);
    scroller.resize(1200, 600);
    scroller.show();
    table->setRows(rows);
    const TableSecondary far(ages.back(), std::nullopt);
    const double farWidth = far.sizeHint().width() + 2 * LifecycleTable::padding;
    EXPECT_LT(table->widths().at(1), farWidth) << "the far row waits for a later turn";
    const auto *firstAge = table->row(0)->findChild<TableSecondary *>();
    ASSERT_NE(firstAge, nullptr);
    const QRect placed = firstAge->geometry();
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
    EXPECT_DOUBLE_EQ(table->widths().at(1), farWidth);
    EXPECT_NE(firstAge->geometry(), placed) << "the made rows take the new width";

    const ColumnWidths measured = table->widths();
    table->setRows(rows);
    int moved = table->widths() != measured ? 1 : 0;
    for (int turn = 0; turn < 10; ++turn) {
        QApplication::processEvents();
        moved += table->widths() != measured ? 1 : 0;
    }
    EXPECT_EQ(moved, 0);
}

// A new list told which of its rows show what rows before did asks only
// the others for their looks, and its columns are those of its own rows:
// the widest row changed, its column narrows. A row said to show what a
// row not yet measured did is asked all the same.
TEST(LifecycleTable, WithLooksANewListAsksOnlyItsChangedRowsForTheirLooks)
{
    std::vector<QString> ages(std::size_t(LifecycleTable::measuredAtOnce), QStringLiteral("4m"));
    ages[1500] = QStringLiteral("a rather long age, far down the list");
    std::vector<QString> changed = ages;
    changed[1500] = QStringLiteral("5m");
    int asked = 0;
    const auto counted = [&asked](LifecycleTable::Rows rows) {
        rows.look = [&asked, look = rows.look](int row, int column) {
            ++asked;
            return look(row, column);
        };
        return rows;
    };
    QScrollArea scroller;
    LifecycleTable *table = agedStoriesTable(scroller);
    scroller.resize(1200, 600);
    scroller.show();
    table->setRows(counted(agedStories(ages)));
    QApplication::processEvents();
    const ColumnWidths wide = table->widths();

    LifecycleTable::Rows next = counted(agedStories(changed));
    next.was = [](int row) { return row == 1500 ? std::nullopt : std::optional<int>(row); };
    asked = 0;
    table->setRows(next);
    QApplication::processEvents();
    EXPECT_EQ(asked, 1) << "only the changed row's age is looked at";
    QScrollArea alone;
    LifecycleTable *fresh = agedStoriesTable(alone);
    fresh->setRows(agedStories(changed));
    EXPECT_EQ(table->widths(), fresh->widths());
    EXPECT_LT(table->widths().at(1), wide.at(1));

    const int count = 3 * LifecycleTable::measuredAtOnce;
    std::vector<QString> longer(std::size_t(count), QStringLiteral("4m"));
    longer.back() = QStringLiteral("a rather long age, at the very end");
    table->setRows(agedStories(longer));
    LifecycleTable::Rows again = agedStories(longer);
    again.was = [](int row) { return std::optional<int>(row); };
    table->setRows(again);
    fresh->setRows(agedStories(longer));
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(table->widths(), fresh->widths()) << "the rows not measured before are measured now";
}

// The paints each watched cell received since the tally was last read.
class CellPaintTally final : public QObject {
public:
    void watch(QWidget *cell) { cell->installEventFilter(this); }
    // The most paints any one cell received, and the tally started anew.
    int mostAndReset()
    {
        int most = 0;
        for (const auto &[cell, paints] : m_paints)
            most = std::max(most, paints);
        m_paints.clear();
        return most;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched];
        return false;
    }

private:
    std::map<QObject *, int> m_paints;
};

// Scrolling a long table a page at a time, each step drawn at once as a
// window draws it: what shows was made a step before, so no cell is drawn
// twice in one step; and a row made far below the view moves only what
// lies below it, so nothing in view is drawn again.
TEST(LifecycleTable, DrawsEachCellOnceAStepAndOnlyWhereLinesMoved)
{
    CellPaintTally tally;
    LifecycleTable::Rows rows;
    rows.count = 2000;
    rows.group = [](int row) { return QStringLiteral("Group ") + QString::number(row / 100); };
    rows.cells = [&tally](int row) -> std::vector<QWidget *> {
        auto *title = new TableTitle(QStringLiteral("Story ") + QString::number(row), QStringLiteral("Epic"),
                                     QFont::Medium);
        tally.watch(title);
        return {title};
    };
    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    auto *table = new LifecycleTable({{QStringLiteral("Story"), Qt::AlignLeft | Qt::AlignVCenter, true}}, false);
    scroller.setWidget(table);
    scroller.resize(600, 400);
    table->setRows(rows);
    scroller.show();
    QApplication::processEvents();
    ASSERT_GT(tally.mostAndReset(), 0) << "the cells in view were drawn";

    ASSERT_NE(table->row(1900), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(tally.mostAndReset(), 0) << "a row made far below draws nothing in view again";

    QScrollBar &bar = *scroller.verticalScrollBar();
    int doubled = 0;
    for (int step = 0; step < 20; ++step) {
        bar.setValue(bar.value() + bar.pageStep());
        scroller.viewport()->repaint();
        QApplication::processEvents();
        doubled += tally.mostAndReset() > 1 ? 1 : 0;
        // The screen below the view is made on the turn after the scroll,
        // and what its making posted to its cells is handled on the next:
        // the loop turns on while the person reads, before they scroll on.
        QApplication::processEvents();
    }
    EXPECT_EQ(doubled, 0);
}

// The table's tab stops in the order Tab reaches them, each as its row's
// index and whether it is the row itself or its actions button.
std::vector<std::pair<int, bool>> tableTabStops(LifecycleTable &table, int rows)
{
    // Every row made first: the rows below the view are made on a later
    // turn of the loop, and Tab reaches each row once it is made.
    std::map<QWidget *, int> indexOf;
    for (int index = 0; index < rows; ++index)
        indexOf[table.row(index)] = index;
    std::vector<QWidget *> chain;
    QWidget *start = table.window();
    for (QWidget *widget = start->nextInFocusChain(); widget != start; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && table.isAncestorOf(widget) && widget->isVisible())
            chain.push_back(widget);
    std::vector<std::pair<int, bool>> stops;
    for (QWidget *widget : chain) {
        const bool row = indexOf.contains(widget);
        stops.emplace_back(indexOf.at(row ? widget : widget->parentWidget()), row);
    }
    return stops;
}

// Rows named "Row 0", "Row 1" and so on, each chosen by a click and with
// an actions button.
LifecycleTable::Rows namedRowsWithActions(int count)
{
    LifecycleTable::Rows rows;
    rows.count = count;
    rows.id = [](int row) { return QString::number(row); };
    rows.name = [](int row) { return QStringLiteral("Row ") + QString::number(row); };
    rows.select = [](int) {};
    rows.menu = [](int, QMenu &menu) { menu.addAction(QStringLiteral("Open")); };
    rows.cells = [](int row) -> std::vector<QWidget *> {
        return {new TableTitle(QStringLiteral("Row ") + QString::number(row), std::nullopt, QFont::Medium)};
    };
    return rows;
}

// A screen reader tells the rows' actions buttons apart by their rows,
// also once the rows have moved to other places of a new list.
TEST(LifecycleTable, EachActionsButtonIsNamedByItsRow)
{
    const auto actionsNames = [](LifecycleTable &table, int count) {
        std::vector<std::string> names;
        for (int row = 0; row < count; ++row)
            names.push_back(table.row(row)->findChild<LifecycleParts::MoreMenu *>()->accessibleName().toStdString());
        return names;
    };
    LifecycleTable table({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, true);
    table.setRows(namedRowsWithActions(3));
    table.resize(600, 300);
    table.show();
    EXPECT_EQ(actionsNames(table, 3),
              (std::vector<std::string>{"Actions for Row 0", "Actions for Row 1", "Actions for Row 2"}));
    LifecycleTable::Rows later = namedRowsWithActions(3);
    later.id = [](int row) { return QString::number(2 - row); };
    later.name = [](int row) { return QStringLiteral("Row ") + QString::number(2 - row); };
    table.setRows(later);
    EXPECT_EQ(actionsNames(table, 3),
              (std::vector<std::string>{"Actions for Row 2", "Actions for Row 1", "Actions for Row 0"}));
}

// Each row and then its actions button, in the order of the lines shown:
// by group, and after a refill whose rows were first made lower down than
// the rows scrolled to later.
TEST(LifecycleTable, TabReachesEachRowAndItsActionsInTheOrderTheLinesShow)
{
    const auto inLineOrder = [](const std::vector<int> &rows) {
        std::vector<std::pair<int, bool>> stops;
        for (const int row : rows) {
            stops.emplace_back(row, true);
            stops.emplace_back(row, false);
        }
        return stops;
    };

    QWidget window;
    auto *grouped = new LifecycleTable({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, true,
                                       &window);
    LifecycleTable::Rows byParity = namedRowsWithActions(6);
    byParity.group = [](int row) { return row % 2 ? QStringLiteral("Odd") : QStringLiteral("Even"); };
    grouped->setRows(byParity);
    grouped->resize(600, 500);
    window.show();
    EXPECT_EQ(tableTabStops(*grouped, 6), inLineOrder({0, 2, 4, 1, 3, 5}));

    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    auto *table = new LifecycleTable({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, true);
    scroller.setWidget(table);
    scroller.resize(600, 400);
    table->setRows(namedRowsWithActions(300));
    scroller.show();
    QApplication::processEvents();
    QScrollBar &bar = *scroller.verticalScrollBar();
    bar.setValue(bar.maximum());
    table->setRows(namedRowsWithActions(300));
    for (int step = 0; step < 200 && bar.value() > 0; ++step)
        bar.setValue(bar.value() - bar.pageStep());
    std::vector<int> all(300);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(tableTabStops(*table, 300), inLineOrder(all));
}

// A page fills its table after the window's other parts exist: its rows
// and their actions stand between the controls around the table, and
// Shift+Tab walks the same way back.
// A window of a button, a one-column table in its scroll area and, when
// asked, a button after it, shown.
struct TableBetweenButtons {
    explicit TableBetweenButtons(bool withAfter)
    {
        auto *column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"));
        column->addWidget(before);
        scroller = new QScrollArea;
        scroller->setWidgetResizable(true);
        table = new LifecycleTable({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, true);
        scroller->setWidget(table);
        column->addWidget(scroller);
        if (withAfter) {
            after = new QPushButton(QStringLiteral("After"));
            column->addWidget(after);
        }
        window.resize(600, 400);
        window.show();
    }

    // Whether the window became the active one, as the focus needs.
    bool activated()
    {
        QApplication::setActiveWindow(&window);
        return testing::waitForWindowActive(&window);
    }

    QWidget window;
    QPushButton *before = nullptr;
    QScrollArea *scroller = nullptr;
    LifecycleTable *table = nullptr;
    QPushButton *after = nullptr;
};

TEST(LifecycleTable, RowsMadeAfterTheWindowsOtherPartsStandWhereTheTableDoes)
{
    TableBetweenButtons shown(true);
    QWidget &window = shown.window;
    LifecycleTable *table = shown.table;
    QWidget *before = shown.before;
    QWidget *scroller = shown.scroller;
    QWidget *after = shown.after;
    table->setRows(namedRowsWithActions(2));
    QApplication::processEvents();
    ASSERT_TRUE(table->row(0) && table->row(1));
    const auto actionsOf = [](QWidget *row) { return row->findChild<LifecycleParts::MoreMenu *>(); };
    const std::vector<QWidget *> expected{before,          scroller, table->row(0), actionsOf(table->row(0)),
                                          table->row(1),   actionsOf(table->row(1)), after};
    std::vector<QWidget *> forward;
    for (QWidget *widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
            forward.push_back(widget);
    EXPECT_EQ(forward, expected);
    std::vector<QWidget *> backward;
    for (QWidget *widget = window.previousInFocusChain(); widget != &window; widget = widget->previousInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
            backward.insert(backward.begin(), widget);
    EXPECT_EQ(backward, expected);
}

// A page shows a new list each time its record is read again. The row the
// keyboard is on, or its actions button, keeps the focus in the same
// widget, at the row's new place and with what the new list says of it;
// a keyed row that shows the same is kept as it is.
TEST(LifecycleTable, ANewListKeepsTheFocusOnTheRowItWasOnShowingWhatItNowSays)
{
    const auto titled = [](std::vector<std::pair<QString, QString>> rows, bool keyed) {
        auto shown = std::make_shared<std::vector<std::pair<QString, QString>>>(std::move(rows));
        LifecycleTable::Rows made = namedRowsWithActions(int(shown->size()));
        made.id = [shown](int row) { return (*shown)[std::size_t(row)].first; };
        made.name = [shown](int row) { return (*shown)[std::size_t(row)].second; };
        made.cells = [shown](int row) -> std::vector<QWidget *> {
            return {new TableTitle((*shown)[std::size_t(row)].second, std::nullopt, QFont::Medium)};
        };
        if (keyed)
            made.key = [shown](int row) { return (*shown)[std::size_t(row)].second; };
        return made;
    };
    struct Case {
        const char *name;
        bool keyed;
        bool onActions;
        QString newTitle;
    };
    const Case cases[] = {
        {"the row, its title changed", false, false, QStringLiteral("Bravo, renamed")},
        {"its actions, its title changed", false, true, QStringLiteral("Bravo, renamed")},
        {"a keyed row, its title changed", true, false, QStringLiteral("Bravo, renamed")},
        {"a keyed row that shows the same", true, true, QStringLiteral("Bravo")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TableBetweenButtons shown(false);
        LifecycleTable *table = shown.table;
        ASSERT_TRUE(shown.activated());
        const auto text = [](const char *latin) { return QString::fromLatin1(latin); };
        table->setRows(titled({{text("a"), text("Alpha")}, {text("b"), text("Bravo")}}, test.keyed));
        QApplication::processEvents();
        QWidget *bravo = table->row(1);
        ASSERT_NE(bravo, nullptr);
        QWidget *focused = test.onActions ? bravo->findChild<LifecycleParts::MoreMenu *>() : bravo;
        focused->setFocus(Qt::TabFocusReason);
        const QPointer<QWidget> alpha = table->row(0);

        table->setRows(
            titled({{text("z"), text("Zulu")}, {text("a"), text("Alpha")}, {text("b"), test.newTitle}}, test.keyed));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focused);
        ASSERT_EQ(table->row(2), bravo) << "the same row at its new place";
        EXPECT_EQ(bravo->accessibleName(), test.newTitle);
        const auto titles = bravo->findChildren<TableTitle *>();
        ASSERT_EQ(titles.size(), 1);
        EXPECT_EQ(titles.front()->text(), test.newTitle);
        EXPECT_TRUE(titles.front()->isVisible());
        EXPECT_EQ(tableTabStops(*table, 3),
                  (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}, {1, false}, {2, true},
                                                     {2, false}}));
        if (!test.keyed) {
            EXPECT_FALSE(alpha) << "the other rows are made anew";
        }
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(),
                  test.onActions ? bravo : table->row(1)->findChild<LifecycleParts::MoreMenu *>());
    }
}

// A keyed row kept from an earlier list shows again when its key comes
// back; once its row is made anew to show something else, the old one
// goes, and no hidden widget under the table says what the row no longer
// does.
TEST(LifecycleTable, AKeptRowGoesOnceItsRowIsMadeAnewToShowSomethingElse)
{
    const auto keyed = [](std::vector<QString> titles) {
        auto shown = std::make_shared<std::vector<QString>>(std::move(titles));
        LifecycleTable::Rows made = namedRowsWithActions(int(shown->size()));
        made.id = [](int row) { return QString::number(row); };
        made.cells = [shown](int row) -> std::vector<QWidget *> {
            return {new TableTitle((*shown)[std::size_t(row)], std::nullopt, QFont::Medium)};
        };
        made.key = [shown](int row) { return (*shown)[std::size_t(row)]; };
        return made;
    };
    const auto titlesUnder = [](LifecycleTable &table) {
        QStringList titles;
        for (const TableTitle *title : table.findChildren<TableTitle *>())
            titles.push_back(title->text());
        titles.sort();
        return titles;
    };
    QWidget window;
    auto *table = new LifecycleTable({{QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, true}}, true,
                                     &window);
    table->resize(600, 300);
    window.show();
    table->setRows(keyed({QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    const QPointer<QWidget> bravo = table->row(1);
    table->setRows(keyed({QStringLiteral("Alpha")}));
    table->setRows(keyed({QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    EXPECT_EQ(table->row(1), bravo.data()) << "the kept row shows again";

    table->setRows(keyed({QStringLiteral("Alpha"), QStringLiteral("Bravo, renamed")}));
    QApplication::processEvents();
    EXPECT_FALSE(bravo);
    EXPECT_EQ(titlesUnder(*table), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo, renamed")}));
}

// A row that holds the keyboard focus and leaves the list, deleted or
// filtered out, hands the focus to the row now at its place, else to the
// row above it, else to the table: Shift+Tab then goes on from there and
// not to the window's last control.
TEST(LifecycleTable, ARowThatLeavesTheListWithTheFocusHandsItToTheRowAtItsPlace)
{
    const auto named = [](std::vector<QString> ids) {
        auto shown = std::make_shared<std::vector<QString>>(std::move(ids));
        LifecycleTable::Rows made = namedRowsWithActions(int(shown->size()));
        made.id = [shown](int row) { return (*shown)[std::size_t(row)]; };
        made.name = [shown](int row) { return (*shown)[std::size_t(row)]; };
        made.cells = [shown](int row) -> std::vector<QWidget *> {
            return {new TableTitle((*shown)[std::size_t(row)], std::nullopt, QFont::Medium)};
        };
        return made;
    };
    const auto ids = [](std::initializer_list<const char *> latin) {
        std::vector<QString> all;
        for (const char *id : latin)
            all.push_back(QString::fromLatin1(id));
        return all;
    };
    struct Case {
        const char *name;
        bool onActions;
        std::vector<QString> after;
        // The row that takes the focus, by its id; none for the table.
        std::optional<QString> focused;
    };
    const Case cases[] = {
        {"the row below moves up to its place", false, ids({"alpha", "charlie"}), QStringLiteral("charlie")},
        {"from its actions button", true, ids({"alpha", "charlie"}), QStringLiteral("charlie")},
        {"a new row at its place", false, ids({"alpha", "delta", "charlie"}), QStringLiteral("delta")},
        {"the last row left: the one above", false, ids({"alpha"}), QStringLiteral("alpha")},
        {"no row left", false, {}, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TableBetweenButtons shown(true);
        LifecycleTable *table = shown.table;
        ASSERT_TRUE(shown.activated());
        table->setRows(named(ids({"alpha", "bravo", "charlie"})));
        QApplication::processEvents();
        QWidget *bravo = table->row(1);
        ASSERT_NE(bravo, nullptr);
        (test.onActions ? bravo->findChild<LifecycleParts::MoreMenu *>() : bravo)->setFocus(Qt::TabFocusReason);
        const QPointer<QWidget> left = bravo;

        table->setRows(named(test.after));
        QApplication::processEvents();
        EXPECT_FALSE(left) << "the row that left is gone";
        QWidget *expected = table;
        for (int index = 0; test.focused && index < int(test.after.size()); ++index)
            if (test.after[std::size_t(index)] == *test.focused)
                expected = table->row(index);
        EXPECT_EQ(QApplication::focusWidget(), expected);
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *back = QApplication::focusWidget();
        EXPECT_NE(back, shown.after) << "Shift+Tab stays near the table";
        EXPECT_TRUE(back && (table->isAncestorOf(back) || back == shown.scroller || back == shown.before));
    }
}

TEST(LifecycleBoard, ColumnsShareTheWidthUntilTheRowMustScroll)
{
    EXPECT_EQ(LifecycleBoard::contentWidth(1400, 288, 4), 1400);
    EXPECT_EQ(LifecycleBoard::contentWidth(1000, 288, 4), 1152);
    std::vector<BoardColumn *> columns;
    const char *labels[] = {"Planned", "building", "Review", "Done"};
    for (int index = 0; index < 4; ++index)
        columns.push_back(new BoardColumn(QString::fromLatin1(labels[index]),
                                          index == 1 ? std::optional<long long>(0) : std::nullopt, index == 1,
                                          index == 0, {}));
    LifecycleBoard board(288, 4, columns);
    board.resize(1000, 500);
    board.show();
    QApplication::processEvents();
    EXPECT_EQ(board.row().width(), 1152);
    EXPECT_EQ(columns[0]->width(), 288);
    EXPECT_EQ(columns[1]->header().height(), 38);
    auto *label = columns[1]->findChild<QLabel *>(QStringLiteral("columnLabel"));
    EXPECT_EQ(label->text(), QStringLiteral("building")) << "upper case on screen only";
    EXPECT_EQ(label->font().capitalization(), QFont::AllUppercase);
    EXPECT_NE(columns[1]->findChild<QWidget *>(QStringLiteral("columnCount")), nullptr) << "0 is still shown";
    board.resize(1400, 500);
    QApplication::processEvents();
    EXPECT_EQ(board.row().width(), 1400);
}

TEST(LifecycleTile, IsAsTallAsItsPaddingHeadAndBody)
{
    auto *body = new QWidget;
    body->setFixedHeight(50);
    LifecycleTile tile(false, new TileHead(std::nullopt, QStringLiteral("Shop"), QStringLiteral("web"), nullptr),
                       {body});
    // 9.6 + 33.6 + 7.68 + 50 + 14.4 in whole pixels.
    EXPECT_EQ(tile.heightForWidth(403), 10 + 34 + 8 + 50 + 14);
}

TEST(LifecycleTileGrid, RowsAreAsTallAsTheirTallestTileOnceShown)
{
    std::vector<QWidget *> tiles;
    for (const int height : {50, 120, 30}) {
        auto *body = new QWidget;
        body->setFixedHeight(height);
        tiles.push_back(new LifecycleTile(false, new TileHead(std::nullopt, QStringLiteral("T"), QStringLiteral("web"), nullptr),
                                          {body}));
    }
    LifecycleTileGrid grid(tiles);
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();
    const int tallest = tiles[1]->heightForWidth(450);
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 450, tallest));
    EXPECT_EQ(tiles[1]->geometry(), QRect(450, 0, 450, tallest));
    EXPECT_EQ(tiles[2]->geometry().topLeft(), QPoint(0, tallest)) << "the third tile starts the second row";
}

TEST(RunsPane, BlinksWhileWaitingOrRunningAndSaysNoneYet)
{
    const std::pair<LifecycleRunLine::Tone, const char *> blinking[] = {
        {LifecycleRunLine::Tone::waiting, "waiting"}, {LifecycleRunLine::Tone::blue, "running"}};
    for (const auto &[tone, result] : blinking)
        EXPECT_TRUE((LifecycleRunLine{{}, "", "", "", "", result, tone, {}, {}}.blinks())) << result;
    EXPECT_FALSE((LifecycleRunLine{{}, "", "", "", "", "queued", LifecycleRunLine::Tone::blue, {}, {}}.blinks()));
    EXPECT_FALSE((LifecycleRunLine{{}, "", "", "", "", "running", LifecycleRunLine::Tone::good, {}, {}}.blinks()));
    LifecycleParts::RunsPane empty(QStringLiteral("clock"), QStringLiteral("Runs"), QStringLiteral("last 10"), {});
    EXPECT_NE(empty.findChild<QLabel *>(QStringLiteral("noneYet")), nullptr);
    LifecycleParts::RunsPane three(QStringLiteral("clock"), QStringLiteral("Runs"), QString(),
                                   {{QUuid::createUuid(), "09:00", "Run", "", "3s", "passed", LifecycleRunLine::Tone::good, {}, {}},
                                    {QUuid::createUuid(), "09:05", "Run", "flaky", "", "failed", LifecycleRunLine::Tone::bad, {}, {}},
                                    {QUuid::createUuid(), "09:10", "Run", "", "", "running", LifecycleRunLine::Tone::blue, {}, {}}});
    EXPECT_EQ(three.findChildren<QLabel *>(QStringLiteral("runTitle")).size(), 3);
    EXPECT_EQ(three.findChild<QLabel *>(QStringLiteral("noneYet")), nullptr);
    EXPECT_FALSE(three.findChildren<QLabel *>(QStringLiteral("runTitle"))[0]->text().contains(QStringLiteral("\u00b7")))
        << "an empty detail adds nothing";
}

TEST(LifecycleWordsField, TakesTheActionOnlyWhileItMay)
{
    int submitted = 0;
    int cancelled = 0;
    LifecycleWordsField required(QStringLiteral("What should change?"), QString(), QStringLiteral("Redirect"), false,
                                 [&submitted] { ++submitted; }, [&cancelled] { ++cancelled; });
    EXPECT_FALSE(required.actionButton().isEnabled());
    required.setText(QStringLiteral("  \n \t"));
    EXPECT_FALSE(required.actionButton().isEnabled()) << "white space and line breaks count as nothing";
    testing::keyClick(&required.field(), Qt::Key_Return);
    EXPECT_EQ(submitted, 0) << "Return submits only while the action is enabled";
    required.setText(QStringLiteral(" x"));
    EXPECT_TRUE(required.actionButton().isEnabled());
    testing::keyClick(&required.field(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    required.cancelButton().click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(required.text(), QStringLiteral(" x")) << "cancel leaves the text";

    LifecycleWordsField optional(QString(), QString(), QStringLiteral("Investigate"), true, [&submitted] { ++submitted; },
                                 nullptr);
    EXPECT_TRUE(optional.actionButton().isEnabled());
    optional.actionButton().click();
    EXPECT_EQ(submitted, 2);

    const int one = required.field().height();
    required.setText(QStringLiteral("1\n2\n3\n4"));
    const int four = required.field().height();
    required.setText(QStringLiteral("1\n2\n3\n4\n5"));
    EXPECT_GT(four, one);
    EXPECT_EQ(required.field().height(), four) << "a fifth line scrolls instead of growing";
}

TEST(PopoutHead, InlineOffersOpenAndCloseWhileWindowedShowsTheTrail)
{
    int opened = 0;
    int closed = 0;
    QWidget page;
    auto *head = new LifecycleParts::PopoutHead({[&opened] { ++opened; }, [&closed] { ++closed; }, false}, nullptr,
                                                nullptr, &page);
    ASSERT_NE(head->openButton(), nullptr);
    EXPECT_EQ(head->openButton()->toolTip(), QStringLiteral("Open in its own window"));
    EXPECT_EQ(head->closeButton()->toolTip(), QStringLiteral("Close (Esc)"));
    head->openButton()->click();
    head->closeButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(head->closeButton()->shortcut(), QKeySequence(Qt::Key_Escape));

    LifecycleParts::PopoutHead withConversation({[] {}, [] {}, true}, nullptr, nullptr);
    EXPECT_EQ(withConversation.openButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(withConversation.openButton()->toolTip(), QStringLiteral("Open in its own window, with its conversation"));

    auto *trail = new QLabel(QStringLiteral("Shop › Tests"));
    auto *tag = new KindTag(QStringLiteral("unit"));
    LifecycleParts::PopoutHead windowed(ProjectPalette(), trail, nullptr, tag);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(ColourScheme::dark));
    EXPECT_EQ(schemeOf(tag->palette()), ColourScheme::light) << "marks on a light head read as on a light page";
    windowed.setPalette(Appearance::palette(ColourScheme::dark));
    EXPECT_EQ(schemeOf(tag->palette()), ColourScheme::light) << "also when the window's palette is set";
    QApplication::setPalette(before);
    EXPECT_EQ(windowed.openButton(), nullptr);
    EXPECT_EQ(windowed.closeButton(), nullptr);
    EXPECT_EQ(windowed.height(), 46) << "45.6 high";
}

TEST(LeanLine, DrawsAStoryAsItsLeanCardAndAPlanningItemWithItsStagePill)
{
    LeanStory story{QUuid::createUuid(), QUuid::createUuid(), "Checkout", InputKind::look,
                    std::string("Waiting for your look on Shop"), std::vector<StageSegment>{}, "4m", "In Build for 4m",
                    true, std::nullopt, {}};
    LifecycleParts::LeanLine card(story);
    auto *frame = card.findChild<CardFrame *>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->lean());
    EXPECT_EQ(frame->toolTip(), QStringLiteral("Waiting for your look on Shop"));

    story.bar = LeanStory::Label{"Planner", SegmentState::running};
    story.input.reset();
    story.inputHelp.reset();
    LifecycleParts::LeanLine planning(story);
    EXPECT_EQ(planning.findChild<CardFrame *>(), nullptr);
    EXPECT_NE(planning.findChild<QWidget *>(QStringLiteral("stagePill")), nullptr);
    EXPECT_EQ(planning.findChild<InputChip *>(), nullptr) << "no input waits";
}

} // namespace
} // namespace quorl
