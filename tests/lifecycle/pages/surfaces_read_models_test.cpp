#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/surfaces_snapshot.h"
#include "lifecycle/views/surface_detail.h"
#include "record/project_store.h"
#include "record/setup/scope_surface.h"
#include "record/store_enum.h"
#include "record/types/input.h"
#include "record/types/prototype.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "support/failure_of.h"
#include "support/views/browser_catalog_fixture.h"
#include "test_record_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// A show for the replay alone: only its times matter.
ShowTimes replayShow(Date shownAt, std::optional<Date> verdictAt = std::nullopt)
{
    return {QUuid::createUuid(), shownAt, verdictAt};
}

TEST(SurfaceQueueTest, ReplaysShowsThroughTheSlots)
{
    const Date now = Date{} + 1000h;
    const auto at = [now](int minutesBefore) { return now - std::chrono::minutes(minutesBefore); };
    struct Case {
        const char *name;
        std::vector<std::pair<Date, std::optional<Date>>> shows;
        std::int64_t slots;
        std::vector<double> waits;
    };
    const std::vector<Case> cases{
        {"a slot frees at the verdict; a queued show waits for the one before it",
         {{at(60), at(40)}, {at(55), at(10)}, {at(30), std::nullopt}},
         1,
         {0, 15 * 60, 20 * 60}},
        {"behind a show with no verdict the wait counts up to now", {{at(40), std::nullopt}, {at(30), std::nullopt}}, 1,
         {0, 30 * 60}},
        {"two slots take two shows of one moment", {{at(30), std::nullopt}, {at(30), std::nullopt}}, 2, {0, 0}},
        {"no slot counts as one", {{at(40), std::nullopt}, {at(30), std::nullopt}}, 0, {0, 30 * 60}},
        {"a show of the future waits nothing", {{at(40), std::nullopt}, {now + 10min, std::nullopt}}, 1, {0, 0}},
        {"the order shown decides, not the order given", {{at(30), std::nullopt}, {at(40), std::nullopt}}, 1,
         {30 * 60, 0}},
    };
    for (const Case &c : cases) {
        std::vector<ShowTimes> shows;
        for (const auto &[shown, verdict] : c.shows)
            shows.push_back(replayShow(shown, verdict));
        const std::map<QUuid, double> waits = SurfaceQueue::waits(shows, c.slots, now);
        ASSERT_EQ(waits.size(), shows.size()) << c.name;
        for (std::size_t index = 0; index < shows.size(); ++index)
            EXPECT_DOUBLE_EQ(waits.at(shows[index].id), c.waits[index]) << c.name << ", show " << index;
    }
}

TEST(SurfaceQueueTest, TotalsInMinutesUnderAnHourThenAsASpan)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0 min"}, {3599, "59 min"}, {3600, "1h"}, {5400, "1h 30m"}, {90000, "1d"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(SurfaceQueue::total(seconds), text) << seconds;
}

class SurfacesRecordTest : public TestRecordFixture {
protected:
    Surface addSurface(const std::string &name, SurfaceKind kind = SurfaceKind::browser, std::int64_t slots = 1)
    {
        Surface surface = surfaceRecord(name);
        surface.kind = kind;
        surface.slots = slots;
        return add(std::move(surface));
    }
    Show addShow(const QUuid &story, const Surface &surface, Date shownAt, std::optional<Date> verdictAt = std::nullopt,
                 ShowVerdict verdict = ShowVerdict::approved, std::optional<QUuid> subtask = std::nullopt)
    {
        Show show = showRecord(story, surface.id, developer.id, "the page");
        show.shownAt = shownAt;
        show.subtaskID = subtask;
        if (verdictAt) {
            show.verdict = verdict;
            show.verdictAt = verdictAt;
        }
        return add(std::move(show));
    }
    Input addLook(const QUuid &show, Date openedAt)
    {
        Input input = inputRecord(InputKind::look, show);
        input.openedAt = openedAt;
        return add(std::move(input));
    }
    SurfacesSnapshot snapshot() { return runTask(SurfacesSnapshot::load(store, now)); }
    SurfaceDetail detail(const QUuid &surface)
    {
        return runTask(SurfaceDetail::load(surface, store, now, browsers.catalog));
    }
    static const LifecycleFact *fact(const SurfaceDetail &detail, const std::string &label)
    {
        for (const LifecycleFact &each : detail.facts)
            if (each.label == label)
                return &each;
        return nullptr;
    }
    static std::vector<std::string> labels(const SurfaceDetail &detail)
    {
        std::vector<std::string> found;
        for (const LifecycleFact &each : detail.facts)
            found.push_back(each.label);
        return found;
    }

    const RoleConversation developer = add(conversationRecord(ConversationRole::developer));
    const Item story = add(itemRecord("Pay by card", Resolution::story));
    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
};

TEST_F(SurfacesRecordTest, TheNoteCountsSurfacesAndTheWeeksQueuedTime)
{
    EXPECT_EQ(snapshot().note, "0 surfaces \u00b7 0 min queued this week");
    const Surface phone = addSurface("Test phone", SurfaceKind::phone);
    EXPECT_EQ(snapshot().note, "1 surface \u00b7 0 min queued this week");

    // Eight days ago a show waited two hours behind another: replayed, not counted.
    addShow(story.id, phone, now - 8 * 24h, now - 8 * 24h + 2h);
    addShow(story.id, phone, now - 8 * 24h + 1min, now - 8 * 24h + 3h);
    // This week one waited 45 minutes, and one still waits behind a show
    // with no verdict, counted up to now.
    const Surface web = addSurface("Web", SurfaceKind::browser);
    addShow(story.id, web, now - 2h, now - 1h);
    addShow(story.id, web, now - 105min, now - 30min);
    const Surface desk = addSurface("Front desk", SurfaceKind::phone);
    addShow(story.id, desk, now - 40min);
    addShow(story.id, desk, now - 30min);

    const SurfacesSnapshot loaded = snapshot();
    EXPECT_EQ(loaded.note, "3 surfaces \u00b7 1h 15m queued this week");
    EXPECT_EQ(loaded.kinds, (std::vector<std::string>{"browser", "phone"}));
    ASSERT_EQ(loaded.tiles.size(), 3u);
    EXPECT_EQ(loaded.tiles[0].name, "Front desk");
    EXPECT_EQ(loaded.tiles[1].name, "Test phone");
    EXPECT_EQ(loaded.tiles[2].name, "Web");
    EXPECT_EQ(loaded.tiles[0].inUse, 1);
    EXPECT_EQ(loaded.tiles[0].showing.size(), 1u);
    EXPECT_EQ(loaded.tiles[0].queued.size(), 1u);
}

// The surfaces are read side by side: each tile still holds its own
// surface's shows, split by its own slots, and each surface's waits are
// replayed through its own slots.
TEST_F(SurfacesRecordTest, EachTileHoldsItsOwnSurfacesShowsAndWaits)
{
    struct Made {
        const char *name;
        std::int64_t slots;
        int shows;
    };
    // Made out of the order of their names, which the tiles follow.
    const std::vector<Made> made{{"Web", 2, 2}, {"Front desk", 1, 3}, {"Test phone", 1, 1}, {"Kiosk", 3, 0}};
    std::map<std::string, std::vector<QUuid>> showsOf;
    int shown = 0;
    for (const Made &each : made) {
        const Surface surface = addSurface(each.name, SurfaceKind::browser, each.slots);
        for (int index = 0; index < each.shows; ++index) {
            const Item of = add(itemRecord(std::string(each.name) + " " + std::to_string(index), Resolution::story));
            showsOf[each.name].push_back(addShow(of.id, surface, now - 50min + std::chrono::minutes(shown++)).id);
        }
    }
    const SurfacesSnapshot loaded = snapshot();
    const std::vector<std::string> names{"Front desk", "Kiosk", "Test phone", "Web"};
    ASSERT_EQ(loaded.tiles.size(), names.size());
    for (std::size_t index = 0; index < names.size(); ++index) {
        const SurfaceTile &tile = loaded.tiles[index];
        const auto found
            = std::find_if(made.begin(), made.end(), [&](const Made &each) { return each.name == names[index]; });
        EXPECT_EQ(tile.name, names[index]);
        EXPECT_EQ(tile.slots, found->slots) << tile.name;
        std::vector<QUuid> rows;
        for (const std::vector<LeanStory> *part : {&tile.showing, &tile.queued})
            for (const LeanStory &row : *part)
                rows.push_back(row.id);
        EXPECT_EQ(rows, showsOf[tile.name]) << tile.name;
        const std::size_t held = std::min<std::size_t>(std::size_t(found->slots), showsOf[tile.name].size());
        EXPECT_EQ(tile.inUse, std::int64_t(held)) << tile.name;
        EXPECT_EQ(tile.showing.size(), held) << tile.name;
    }
    // The front desk's one slot is held by its first show, with no verdict:
    // its second and third wait up to now, 47 and 46 minutes; the web's two
    // shows take its two slots at once.
    EXPECT_EQ(loaded.note, "4 surfaces \u00b7 1h 33m queued this week");
}

TEST_F(SurfacesRecordTest, OnlyShowingRowsCarryTheOldestOpenInputAboutTheirShow)
{
    const Surface phone = addSurface("Test phone", SurfaceKind::phone, 1);
    const Show showing = addShow(story.id, phone, now - 30min);
    const Show queued = addShow(story.id, phone, now - 20min);
    Input newer = inputRecord(InputKind::direction, showing.id);
    newer.openedAt = now - 5min;
    add(std::move(newer));
    addLook(showing.id, now - 10min);
    addLook(queued.id, now - 10min);

    const SurfaceTile tile = snapshot().tiles.at(0);
    ASSERT_EQ(tile.showing.size(), 1u);
    EXPECT_EQ(tile.showing[0].id, showing.id);
    EXPECT_EQ(tile.showing[0].subject, story.id);
    EXPECT_EQ(tile.showing[0].input, InputKind::look);
    ASSERT_EQ(tile.queued.size(), 1u);
    EXPECT_EQ(tile.queued[0].id, queued.id);
    EXPECT_EQ(tile.queued[0].input, std::nullopt);

    const SurfaceDetail loaded = detail(phone.id);
    EXPECT_EQ(loaded.showing, tile.showing);
    EXPECT_EQ(loaded.queued, tile.queued);
}

TEST_F(SurfacesRecordTest, FactsFollowTheKind)
{
    struct Case {
        SurfaceKind kind;
        bool remote;
        std::vector<std::string> labels;
        bool monoTarget;
    };
    const std::vector<Case> cases{
        {SurfaceKind::simulator, false, {"Runtime", "Install", "Stop", "Shows", "Slots"}, false},
        {SurfaceKind::phone, true, {"Device", "Install", "Stop", "Shows", "Remote", "Slots"}, true},
        {SurfaceKind::browser, false, {"URL", "Opens in", "Install", "Stop", "Shows", "Slots"}, true},
        {SurfaceKind::design, false, {"URL", "Opens in", "Install", "Stop", "Shows", "Slots"}, true},
        {SurfaceKind::debug, false, {"URL", "Opens in", "Install", "Stop", "Shows", "Slots"}, true},
    };
    for (const Case &c : cases) {
        Surface surface = surfaceRecord(std::string(rawValue(c.kind)));
        surface.kind = c.kind;
        surface.remote = c.remote;
        surface.slots = 3;
        surface = add(std::move(surface));
        const SurfaceDetail loaded = detail(surface.id);
        EXPECT_EQ(labels(loaded), c.labels) << rawValue(c.kind);
        EXPECT_EQ(loaded.facts.front().text, "http://localhost:3000");
        EXPECT_EQ(loaded.facts.front().mono, c.monoTarget) << rawValue(c.kind);
        EXPECT_EQ(fact(loaded, "Slots")->text, "3");
        if (c.remote) {
            EXPECT_EQ(fact(loaded, "Remote")->text, "QuorlRemote \u00b7 verdicts from the phone");
        }
        if (const LifecycleFact *opens = fact(loaded, "Opens in")) {
            EXPECT_EQ(opens->text, browsers.catalog.label(std::nullopt)) << "no browser chosen: the default";
        }
    }
}

TEST_F(SurfacesRecordTest, CommandsAreShownAsStoredAndBlankOnesMuted)
{
    Surface surface = surfaceRecord("Web");
    surface.installCommand = "   \t ";
    surface.stopCommand = "  make stop ";
    surface.browser = "google-chrome.desktop";
    surface.browserProfile = "Profile 1";
    surface = add(std::move(surface));
    const SurfaceDetail loaded = detail(surface.id);
    EXPECT_TRUE(fact(loaded, "Install")->muted);
    EXPECT_EQ(fact(loaded, "Install")->text, "");
    EXPECT_FALSE(fact(loaded, "Stop")->muted);
    EXPECT_EQ(fact(loaded, "Stop")->text, "  make stop ");
    EXPECT_TRUE(fact(loaded, "Stop")->mono);
    EXPECT_EQ(fact(loaded, "Opens in")->text, browsers.catalog.label(BrowserChoice{"google-chrome.desktop", "Profile 1"}));
}

TEST_F(SurfacesRecordTest, ShowsNamesTheScopesAndPrototypesThatUseTheSurface)
{
    const Surface web = addSurface("Web");
    const Surface other = addSurface("Other");
    EXPECT_TRUE(fact(detail(web.id), "Shows")->muted);

    const Scope login = addScope("Login", ScopeKind::feature);
    const Scope checkout = addScope("Checkout", ScopeKind::feature);
    const Scope search = addScope("Search", ScopeKind::feature);
    add(ScopeSurface(login.id, web.id));
    add(ScopeSurface(checkout.id, web.id));
    add(ScopeSurface(search.id, other.id));
    EXPECT_EQ(fact(detail(web.id), "Shows")->text, "Subtasks touching Checkout \u00b7 Login");

    add(Prototype(story.id, PrototypeMode::scratch, "/tmp/p", web.id, std::nullopt, now));
    const LifecycleFact shows = *fact(detail(web.id), "Shows");
    EXPECT_EQ(shows.text, "Subtasks touching Checkout \u00b7 Login \u00b7 prototypes");
    EXPECT_FALSE(shows.muted);
}

TEST_F(SurfacesRecordTest, RunLinesTakeTheSlotWaitOffTheDurationAndNameIt)
{
    struct Case {
        const char *name;
        // The show before it, on the one slot, shown this long before it
        // and judged when it was put on.
        std::chrono::seconds waited;
        std::chrono::seconds judgedAfter;
        std::string duration;
    };
    const std::vector<Case> cases{
        {"no wait", 0s, 10min, "10m"},
        {"a wait under a minute is taken off but not named", 59s, 10min, "9m"},
        {"a wait of a minute is named", 60s, 10min, "9m \u00b7 slot 1m"},
        {"never below nothing", 5min, 30s, "0s \u00b7 slot 5m"},
    };
    for (const Case &c : cases) {
        const Surface surface = addSurface(c.name);
        const Date shown = now - 3h;
        if (c.waited > 0s)
            addShow(story.id, surface, shown - 1s, shown + c.waited);
        const Show judged = addShow(story.id, surface, shown, shown + c.judgedAfter);
        const SurfaceDetail loaded = detail(surface.id);
        const auto line = std::find_if(loaded.shows.begin(), loaded.shows.end(),
                                       [&](const LifecycleRunLine &each) { return each.id == judged.id; });
        ASSERT_NE(line, loaded.shows.end()) << c.name;
        EXPECT_EQ(line->duration, c.duration) << c.name;
        EXPECT_EQ(line->title, "Pay by card");
        EXPECT_EQ(line->detail, "Build");
        EXPECT_EQ(line->when, LifecycleClock::when(shown, now));
    }
}

TEST_F(SurfacesRecordTest, RunLinesNameTheVerdict)
{
    const std::vector<std::tuple<std::optional<ShowVerdict>, std::string, LifecycleRunLine::Tone>> cases{
        {ShowVerdict::approved, "approved", LifecycleRunLine::Tone::good},
        {ShowVerdict::sentBack, "sent back", LifecycleRunLine::Tone::bad},
        {ShowVerdict::directionRight, "direction", LifecycleRunLine::Tone::blue},
        {ShowVerdict::redirect, "redirect", LifecycleRunLine::Tone::warn},
        {std::nullopt, "waiting", LifecycleRunLine::Tone::waiting},
    };
    const Surface surface = addSurface("Web", SurfaceKind::browser, 10);
    const Item planned = add(itemRecord("Try a wizard"));
    const Subtask step = add(subtaskRecord(story.id, 0, "The card form"));
    for (const auto &[verdict, result, tone] : cases) {
        const Show show = verdict ? addShow(story.id, surface, now - 1h, now - 50min, *verdict)
                                  : addShow(planned.id, surface, now - 1h, std::nullopt, ShowVerdict::approved, step.id);
        const SurfaceDetail loaded = detail(surface.id);
        const auto line = std::find_if(loaded.shows.begin(), loaded.shows.end(),
                                       [&](const LifecycleRunLine &each) { return each.id == show.id; });
        ASSERT_NE(line, loaded.shows.end());
        EXPECT_EQ(line->result, result);
        EXPECT_EQ(line->tone, tone) << result;
        if (!verdict) {
            EXPECT_EQ(line->duration, "\u2014");
            EXPECT_EQ(line->detail, "The card form");
        }
    }
    add(Show(planned.id, std::nullopt, surface.id, developer.id, "abc", "it", std::nullopt, now - 10min,
             ShowVerdict::approved, now - 5min));
    EXPECT_EQ(detail(surface.id).shows.front().detail, "Prototype") << "newest first; an item that is no story";
}

TEST_F(SurfacesRecordTest, RunLinesStopAtFiftyNewestFirst)
{
    const Surface surface = addSurface("Web", SurfaceKind::browser, 60);
    std::optional<Show> oldest;
    for (int index = 0; index < 51; ++index) {
        const Show show = addShow(story.id, surface, now - std::chrono::minutes(100 - index), now - 1min);
        if (!oldest)
            oldest = show;
    }
    const SurfaceDetail loaded = detail(surface.id);
    ASSERT_EQ(loaded.shows.size(), 50u);
    EXPECT_TRUE(std::none_of(loaded.shows.begin(), loaded.shows.end(),
                             [&](const LifecycleRunLine &line) { return line.id == oldest->id; }));
}

TEST_F(SurfacesRecordTest, MissingRecordsFailTheWholeDetail)
{
    const Surface surface = addSurface("Web");
    const Item gone = add(itemRecord("Gone", Resolution::story));
    addShow(gone.id, surface, now - 1h, now - 30min);
    remove<Item>(gone.id);
    EXPECT_EQ(failureOf([&] { detail(surface.id); }), "A show names a story the record does not have.");

    const Surface other = addSurface("Other");
    const Subtask step = add(subtaskRecord(story.id, 0, "The card form"));
    addShow(story.id, other, now - 1h, now - 30min, ShowVerdict::approved, step.id);
    remove<Subtask>(step.id);
    EXPECT_EQ(failureOf([&] { detail(other.id); }), "A show names a missing subtask.");

    remove<Surface>(other.id);
    EXPECT_EQ(failureOf([&] { detail(other.id); }),
              "No live surfaces row " + other.id.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

} // namespace
} // namespace quorl::testing
