#include "lifecycle/engine/snapshot/retro_rows.h"

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

// Noon UTC keeps the day the same in every zone the tests run in.
const Date retroNoon = Date(std::chrono::milliseconds(1772712000000)); // 5 Mar 2026, 12:00 UTC

EpicEntry retroEpic(const std::string &title, std::optional<Date> readyAt = std::nullopt,
                    std::optional<Date> closedAt = std::nullopt)
{
    EpicEntry epic;
    epic.id = QUuid::createUuid();
    epic.title = title;
    epic.readyAt = readyAt;
    epic.retroClosedAt = closedAt;
    return epic;
}

std::vector<std::string> retroTitles(const std::vector<RetroRow> &rows)
{
    std::vector<std::string> titles;
    for (const RetroRow &row : rows)
        titles.push_back(row.title);
    return titles;
}

TEST(RetroTexts, VerdictIsTheFirstLineThatKeepsWordsOnceItsEndMarksAreTrimmed)
{
    struct Case {
        const char *label;
        const char *card;
        std::optional<std::string> verdict;
    };
    const Case cases[] = {
        {"bold heading", "## **Shipped on time**\n\nDetails", "Shipped on time"},
        {"quote after a blank line", "\n> Went well, mostly\nmore", "Went well, mostly"},
        {"marks only", "***\n# \n  __ \t>\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"bold word inside keeps its marks", "**Good** work, *mostly*", "Good** work, *mostly"},
        {"inner marks stay", "#a_b#c#", "a_b#c"},
        {"CR LF", "***\r\nFine\r\n", "Fine"},
        {"lone CR", "#\rFine", "Fine"},
        {"vertical tab and form feed", "*\v>\fFine", "Fine"},
        {"next line", "#\u0085Fine", "Fine"},
        {"line and paragraph separators", "*\u2028_\u2029Fine", "Fine"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RetroTexts::verdict(c.card), c.verdict) << c.label;
}

TEST(RetroTexts, BadgeAndNoteByStandingThenByTheDates)
{
    struct Case {
        const char *label;
        std::optional<RetroState> standing;
        std::optional<Date> writtenAt;
        std::optional<Date> closedAt;
        const char *badge;
        const char *note;
    };
    const Date written = retroNoon;
    const Date ticked = retroNoon + 48h;
    const Case cases[] = {
        {"not started", RetroState::notStarted, std::nullopt, std::nullopt, "not started", "has not started"},
        {"writing", RetroState::writing, std::nullopt, std::nullopt, "writing", "writing its report card"},
        {"held", RetroState::heldByLimit, std::nullopt, std::nullopt, "held by a limit", "is held by a usage limit"},
        {"stopped", RetroState::stopped, std::nullopt, std::nullopt, "stopped", "stopped without a report card"},
        {"standing wins over a tick", RetroState::stopped, std::nullopt, ticked, "stopped",
         "stopped without a report card"},
        {"written, not ticked", std::nullopt, written, std::nullopt, "to go through", "written 5 Mar"},
        {"written and ticked", std::nullopt, written, ticked, "ticked off 7 Mar",
         "written 5 Mar \u00b7 ticked off 7 Mar"},
        {"ticked without a written date", std::nullopt, std::nullopt, ticked, "ticked off 7 Mar", "ticked off 7 Mar"},
        {"neither date", std::nullopt, std::nullopt, std::nullopt, "to go through", ""},
    };
    for (const Case &c : cases) {
        EpicEntry epic = retroEpic("Checkout", retroNoon, c.closedAt);
        epic.retroStanding = c.standing;
        epic.reportCardAt = c.writtenAt;
        EXPECT_EQ(RetroTexts::badge(epic), c.badge) << c.label;
        EXPECT_EQ(RetroTexts::note(epic), c.note) << c.label;
    }
}

TEST(RetroTexts, CountLeavesOutZeroPartsButTheFirst)
{
    const auto row = [](std::optional<RetroState> standing, bool ticked) {
        return RetroRow{QUuid::createUuid(), "Epic", retroNoon, standing, std::nullopt,
                        ticked ? std::optional<Date>(retroNoon) : std::nullopt};
    };
    struct Case {
        const char *label;
        std::vector<RetroRow> rows;
        const char *count;
    };
    const Case cases[] = {
        {"none", {}, "0 to go through"},
        {"only ticked", {row(std::nullopt, true)}, "0 to go through \u00b7 1 ticked off"},
        {"all three",
         {row(std::nullopt, false), row(std::nullopt, false), row(RetroState::writing, false), row(std::nullopt, true)},
         "2 to go through \u00b7 1 not written \u00b7 1 ticked off"},
        // A standing counts as not written even when the row is ticked.
        {"standing and ticked", {row(RetroState::stopped, true)}, "0 to go through \u00b7 1 not written \u00b7 1 ticked off"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RetroTexts::count(c.rows), c.count) << c.label;
}

TEST(WorkSnapshotRetros, OpenRowsByReadyDateThenTickedRowsByTickDateBothStable)
{
    WorkSnapshot snapshot;
    snapshot.epics = {
        retroEpic("not ready"),
        retroEpic("open early", retroNoon),
        retroEpic("ticked early", retroNoon, retroNoon + 1h),
        retroEpic("open late A", retroNoon + 2h),
        retroEpic("ticked late A", retroNoon, retroNoon + 3h),
        retroEpic("open late B", retroNoon + 2h),
        retroEpic("ticked late B", retroNoon, retroNoon + 3h),
    };
    snapshot.epics[1].reportCard = "## Fine";
    snapshot.epics[3].retroStanding = RetroState::writing;
    const std::vector<RetroRow> rows = snapshot.retros();
    EXPECT_EQ(retroTitles(rows), (std::vector<std::string>{"open late A", "open late B", "open early",
                                                           "ticked late A", "ticked late B", "ticked early"}));
    EXPECT_EQ(rows[2].verdict, std::optional<std::string>("Fine"));
    EXPECT_EQ(rows[0].verdict, std::nullopt);
    EXPECT_EQ(rows[0].standing, RetroState::writing);

    // Taking a tick back puts the row among the open ones by its ready date.
    snapshot.epics[4].retroClosedAt.reset();
    snapshot.epics[4].readyAt = retroNoon + 1h;
    EXPECT_EQ(retroTitles(snapshot.retros()), (std::vector<std::string>{"open late A", "open late B", "ticked late A",
                                                                        "open early", "ticked late B", "ticked early"}));
    EXPECT_TRUE(WorkSnapshot{}.retros().empty());
}

} // namespace
} // namespace quorl
