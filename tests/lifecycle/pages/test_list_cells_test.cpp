#include "lifecycle/models/lean_story.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "support/user_input.h"
#include "support/views/assistive_rows.h"
#include "widgets/style/view_lengths.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace quorl::testing {
namespace {

LeanStory cellsStory(const std::string &title)
{
    LeanStory story;
    story.subject = QUuid::createUuid();
    story.title = title;
    story.bar = LeanStory::Label{"Planning", SegmentState::next};
    return story;
}

std::vector<const LeanStory *> cellsNamed(const std::vector<LeanStory> &stories)
{
    std::vector<const LeanStory *> named;
    for (const LeanStory &story : stories)
        named.push_back(&story);
    return named;
}

TEST(TestListCellsTest, TheStoriesCellShowsTheFirstWithACountAndOpensIt)
{
    std::vector<LeanStory> opened;
    const LeanStory checkout = cellsStory("Checkout");
    TestStoriesCell one({&checkout}, [&](const LeanStory &story) { opened.push_back(story); });
    EXPECT_EQ(one.findChild<QLabel *>(QStringLiteral("more")), nullptr);
    auto three = std::make_unique<std::vector<LeanStory>>(
        std::vector<LeanStory>{cellsStory("Checkout"), cellsStory("Refunds"), cellsStory("Search")});
    const QUuid firstSubject = three->front().subject;
    TestStoriesCell many(cellsNamed(*three), [&](const LeanStory &story) { opened.push_back(story); });
    // The stories it was given go, as a snapshot replaced does.
    three.reset();
    ASSERT_NE(many.findChild<QLabel *>(QStringLiteral("more")), nullptr);
    EXPECT_EQ(many.findChild<QLabel *>(QStringLiteral("more"))->text(), QStringLiteral("+2"));
    EXPECT_EQ(many.toolTip(), QStringLiteral("Checkout\nRefunds\nSearch"));
    many.resize(300, 20);
    testing::mouseClick(&many, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].subject, firstSubject);
    TestStoriesCell none({}, [&](const LeanStory &story) { opened.push_back(story); });
    none.activate();
    EXPECT_EQ(opened.size(), 1u) << "no stories, nothing to open";
}

// What a click on a folder's chevron or a stories cell does, the keyboard
// and assistive technology do on the cell as a named list item.
TEST(TestListCellsTest, AFoldersNameAndAStoriesCellAreNamedItemsThatReturnActsOn)
{
    std::vector<bool> toggles;
    std::vector<LeanStory> opened;
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *folder = new TestNameCell(false, [&](bool everything) { toggles.push_back(everything); },
                                    QStringLiteral("Web"), QStringLiteral("web/**"));
    const std::vector<LeanStory> three{cellsStory("Checkout"), cellsStory("Refunds"), cellsStory("Search")};
    auto *stories = new TestStoriesCell(cellsNamed(three), [&](const LeanStory &story) { opened.push_back(story); });
    auto *none = new TestStoriesCell({}, [&](const LeanStory &story) { opened.push_back(story); });
    row->addWidget(folder);
    row->addWidget(stories);
    row->addWidget(none);
    window.show();
    EXPECT_EQ(listItemNames({folder, stories}), (std::set<std::string>{"Web", "Checkout +2"}));
    EXPECT_EQ(folder->disclosure()->focusPolicy(), Qt::NoFocus) << "one Tab stop a folder: its row";
    EXPECT_EQ(none->focusPolicy(), Qt::NoFocus) << "no stories, nothing to reach";

    QApplication::setActiveWindow(&window);
    folder->setFocus(Qt::TabFocusReason);
    testing::keyClick(folder, Qt::Key_Return);
    EXPECT_EQ(toggles, std::vector<bool>{false}) << "as a plain click on the chevron";
    EXPECT_EQ(QApplication::focusWidget(), folder);
    testing::keyClick(folder, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stories);
    testing::keyClick(stories, Qt::Key_Space);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].subject, three[0].subject);
}

TEST(TestListCellsTest, TheChevronTellsWhetherAltWasHeldAndSaysWhatItDoes)
{
    std::vector<bool> toggles;
    TestNameCell closed(false, [&](bool everything) { toggles.push_back(everything); }, QStringLiteral("Web"),
                        QStringLiteral("web/**"));
    EXPECT_EQ(closed.disclosure()->toolTip(), QStringLiteral("Open · Alt-click opens everything inside"));
    testing::mouseClick(closed.disclosure(), Qt::LeftButton, Qt::AltModifier);
    testing::mouseClick(closed.disclosure(), Qt::LeftButton);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    TestNameCell open(true, [](bool) {}, QStringLiteral("Web"), {});
    EXPECT_EQ(open.disclosure()->toolTip(), QStringLiteral("Close · Alt-click closes everything inside"));
}

TEST(TestListCellsTest, RowsIndentByDepthAndShowTheirActionOnHoverOrWhileBusy)
{
    struct Case {
        int depth;
        bool busy;
        bool hover;
        bool shown;
    };
    const Case cases[] = {{0, false, false, false}, {2, false, true, true}, {1, true, false, true}};
    for (const Case &check : cases) {
        TestListRow row({check.depth, true, QStringLiteral("unit"), QStringLiteral("4s"), false, false, check.busy},
                        new QWidget, nullptr, nullptr, [] { return new TestRunButton(false, [] {}); });
        row.setHovered(check.hover);
        EXPECT_EQ(row.actionShown(), check.shown) << check.depth;
        EXPECT_EQ(row.action() && row.action()->isVisibleTo(&row), check.shown);
        EXPECT_EQ(row.layout()->contentsMargins().left(),
                  int(std::lround(TestListColumns::sidePadding + check.depth * TestListColumns::indent)));
    }
}

TEST(TestListCellsTest, TheRunButtonSaysStopWhileBusy)
{
    int pressed = 0;
    TestRunButton idle(false, [&] { ++pressed; });
    TestRunButton busy(true, [&] { ++pressed; });
    EXPECT_EQ(idle.text(), QStringLiteral("Run"));
    EXPECT_EQ(busy.text(), QStringLiteral("Stop"));
    busy.click();
    EXPECT_EQ(pressed, 1);
}

TEST(TestListCellsTest, LastRunTextsTakeTheirTonesColour)
{
    TestLastRun running({TestLast::Tone::running, "running"});
    TestLastRun passed({TestLast::Tone::passed, "10:00"});
    TestLastRun never({TestLast::Tone::never, "never"});
    EXPECT_EQ(running.textColour(), QColor(0x25, 0x63, 0xeb));
    EXPECT_NE(passed.textColour(), never.textColour());
}


// A list of a thousand plain rows, each with one control, that records
// which lines it made.
struct LandingList {
    QWidget window;
    TestList *list = new TestList;
    std::vector<int> made;
    // The row last made for each line.
    std::map<int, QPointer<QWidget>> rows;

    LandingList()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list);
        window.resize(900, 640);
    }

    // Rows are kept for lines of equal keys: another `version` makes every
    // row anew.
    void setLines(int count, const std::string &version = {})
    {
        list->setLines(
            count, [version](int line) { return version + std::to_string(line); },
            [this](int line, QWidget *parent) {
                made.push_back(line);
                auto *row = new QWidget(parent);
                rows[line] = row;
                auto *button = new QPushButton(QString::number(line), row);
                button->setObjectName(QStringLiteral("line%1").arg(line));
                return row;
            });
    }

    // The lines whose rows meet the part of the list the viewport shows.
    std::set<int> inView() const
    {
        const QScrollArea &scroll = list->scroll();
        const QRect shown(0, scroll.verticalScrollBar()->value(), scroll.viewport()->width(),
                          scroll.viewport()->height());
        std::set<int> lines;
        for (int line = 0; line < list->lineCount(); ++line)
            if (QRect(0, int(std::lround(line * TestListRow::rowHeight)), shown.width(), px(TestListRow::rowHeight))
                    .intersects(shown))
                lines.insert(line);
        return lines;
    }

    std::set<int> madeSet() const { return {made.begin(), made.end()}; }

    // The lines whose last made rows show, and those whose rows do not.
    std::pair<std::set<int>, std::set<int>> shownAndHidden() const
    {
        std::pair<std::set<int>, std::set<int>> lines;
        for (const auto &[line, row] : rows)
            if (row)
                (row->isVisible() ? lines.first : lines.second).insert(line);
        return lines;
    }

    static void turn()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
};

// The turn a long list lands in makes only the rows in view; the few past
// its edges follow a turn later, and scrolling or the keyboard makes the
// rest as they come into view. Landing in a hidden list makes nothing
// until it shows at its real size.
TEST(TestListCellsTest, ALongListMakesOnlyTheRowsInViewTheTurnItLandsAndTheRestAsTheyAreReached)
{
    struct Case {
        const char *name;
        bool shownBeforeTheLines;
    };
    for (const Case &landing : {Case{"in a shown list", true}, Case{"in a list shown after", false}}) {
        SCOPED_TRACE(landing.name);
        LandingList fixture;
        if (landing.shownBeforeTheLines) {
            fixture.window.show();
            LandingList::turn();
        }
        fixture.setLines(1000);
        if (!landing.shownBeforeTheLines) {
            EXPECT_TRUE(fixture.made.empty()) << "a hidden list's size is only a guess";
            fixture.window.show();
        }
        const std::set<int> first = fixture.inView();
        ASSERT_FALSE(first.empty());
        ASSERT_LT(*first.rbegin(), 100);
        EXPECT_EQ(fixture.madeSet(), first);
        EXPECT_EQ(fixture.made.size(), first.size()) << "each row made once";

        LandingList::turn();
        std::set<int> ahead = first;
        ahead.insert({*first.rbegin() + 1, *first.rbegin() + 2});
        EXPECT_EQ(fixture.madeSet(), ahead) << "two lines below follow on a later turn";

        QScrollBar &bar = *fixture.list->scroll().verticalScrollBar();
        bar.setValue(bar.maximum());
        const std::set<int> last = fixture.inView();
        ASSERT_TRUE(last.contains(999));
        for (int line : last)
            EXPECT_TRUE(fixture.madeSet().contains(line)) << line;
        EXPECT_FALSE(fixture.madeSet().contains(*last.begin() - 1)) << "the line above waits a turn";
        LandingList::turn();
        EXPECT_TRUE(fixture.madeSet().contains(*last.begin() - 2));

        QApplication::setActiveWindow(&fixture.window);
        fixture.list->focusLine(500);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("line500"));
        EXPECT_TRUE(fixture.inView().contains(500));
        // A key pressed comes in after the turn that makes the next row.
        LandingList::turn();
        testing::keyClick(focus, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("line501"));

        // The same lines again keep every row, in view or not.
        LandingList::turn();
        const std::size_t before = fixture.made.size();
        fixture.setLines(1000);
        LandingList::turn();
        EXPECT_EQ(fixture.made.size(), before) << "an unchanged reload makes nothing anew";
    }
}

// The first rows of a shown list are made on the turn its lines land and
// shown on later ones, so the making of a screenful and its layout and
// paint are not one turn; a line focused meanwhile shows them at once, and
// new rows of a list that shows rows already show as they are made,
// leaving no gap among the rows.
TEST(TestListCellsTest, TheFirstRowsOfAShownListShowOnTurnsAfterTheyAreMade)
{
    LandingList fixture;
    fixture.window.show();
    LandingList::turn();
    fixture.setLines(1000);
    const std::set<int> first = fixture.madeSet();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fixture.shownAndHidden(), std::pair(std::set<int>{}, first)) << "made out of sight";
    LandingList::turn();
    EXPECT_EQ(fixture.shownAndHidden(), std::pair(fixture.madeSet(), std::set<int>{}));

    fixture.made.clear();
    fixture.setLines(1000, "changed ");
    ASSERT_FALSE(fixture.made.empty());
    for (int line : fixture.made)
        EXPECT_TRUE(fixture.rows[line]->isVisible()) << "new rows among shown ones show at once: " << line;

    LandingList focusing;
    focusing.window.show();
    LandingList::turn();
    focusing.setLines(1000);
    focusing.list->focusLine(3);
    EXPECT_EQ(focusing.shownAndHidden().second, std::set<int>{}) << "a hidden control takes no focus";
}

} // namespace
} // namespace quorl::testing
