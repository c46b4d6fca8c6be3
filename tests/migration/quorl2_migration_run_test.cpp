#include "core/files/file_access.h"
#include "migration/quorl2_import_ledger.h"
#include "migration/quorl2_migration_run.h"
#include "record/database/sqlite_database.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/record_test_support.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "support/file_size_cap.h"
#include "support/git_setup.h"
#include "support/run_task.h"

#include <algorithm>
#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::Quorl2Migration {
namespace {

namespace fs = std::filesystem;
using testing::runTask;
using testing::writeTestFile;

class Quorl2MigrationRun : public testing::StoreFixture {
protected:
    void write(const std::string &relative, const std::string &text) { writeTestFile(projectRoot / relative, text); }

    fs::path recordFolder() const { return store->url().parent_path(); }

    Survey surveyed()
    {
        std::optional<Survey> found = survey(projectRoot, recordFolder());
        EXPECT_TRUE(found);
        return found.value_or(Survey{});
    }

    Report migrated(Survey survey) { return runTask(run(std::move(survey), store)); }

    std::vector<Item> openItems()
    {
        return runTask(
            store->perform([](StoreSession &session) { return items(session, ResolutionFilter::unresolved()); }));
    }

    const Item *item(const std::string &title)
    {
        m_items = openItems();
        for (const Item &item : m_items)
            if (item.title == title)
                return &item;
        return nullptr;
    }

    void existingItem(const std::string &title, ItemPriority priority, std::int64_t rank)
    {
        runTask(store->insert(Item(title, "", priority, rank, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt, false, PrototypeWish::optional)));
    }

private:
    std::vector<Item> m_items;
};

TEST_F(Quorl2MigrationRun, WritesTheOpenWorkAsPlanningItemsAndRemovesWhatItTookAndWhatWasDone)
{
    for (std::int64_t rank = 0; rank < 5; ++rank)
        existingItem("Earlier " + std::to_string(rank), ItemPriority::normal, rank);
    write("stories/attachments/a.png", "new a");
    write("stories/attachments/b.png", "b");
    write("stories/attachments/sub/c.png", "c");
    write("stories/attachments/.hidden", "h");
    writeTestFile(recordFolder() / "attachments" / "a.png", "old a");
    write("stories/epics/checkout.md", "---\nname: Checkout\nphases:\n  - stories: [basket, finished, ghost]\n---\n"
                                       "Pay for things.\n");
    write("stories/epics/old.md", "# Old\n");
    write(".quorl/state/epics/old.json", R"({"completedAt": 1})");
    write("stories/epics/search.md", "# Search\nFind things.");
    write("stories/basket.md", "---\nname: Basket\nattachments: [a.png]\n---\nFill it.");
    write(".quorl/state/stories/basket.json", R"({"commencedAt": 1})");
    write("stories/finished.md", "---\nmergedAt: 1\n---\n# Finished\n");
    write("stories/urgent.md", "---\npriority: 1\n---\n# Urgent\nNow.");

    const Report report = migrated(surveyed());

    EXPECT_TRUE(report.failed.empty()) << report.failed.front().file << ": " << report.failed.front().reason;
    EXPECT_EQ(report.attachments, 2);
    EXPECT_EQ(report.imported, (std::vector<std::string>{"Checkout", "Search", "Basket", "Urgent"}));
    EXPECT_EQ(report.removed,
              (std::vector<std::string>{"stories/epics/checkout.md", "stories/epics/old.md",
                                        ".quorl/state/epics/old.json", "stories/epics/search.md", "stories/basket.md",
                                        ".quorl/state/stories/basket.json", "stories/finished.md",
                                        "stories/urgent.md", "stories/attachments/a.png",
                                        "stories/attachments/b.png"}));
    // What the copy did not take stays, with its folders.
    EXPECT_EQ(report.left, (std::vector<std::string>{"stories/attachments/.hidden", "stories/attachments/sub/c.png"}));
    EXPECT_TRUE(report.stateRemoved);
    EXPECT_FALSE(fs::exists(projectRoot / ".quorl" / "state"));
    EXPECT_FALSE(fs::exists(projectRoot / "stories" / "epics"));
    EXPECT_EQ(readWholeFile(recordFolder() / "attachments" / "a.png"), "new a");

    const Item *checkout = item("Checkout");
    ASSERT_TRUE(checkout);
    EXPECT_EQ(checkout->rank, 5);
    EXPECT_EQ(checkout->priority, ItemPriority::normal);
    EXPECT_EQ(checkout->body, "Pay for things.\n\n## Its open stories, each an item of its own\n\n- Basket");
    EXPECT_EQ(checkout->sourceKind, ItemSourceKind::person);
    EXPECT_FALSE(checkout->resolution);
    EXPECT_EQ(item("Search")->rank, 6);
    EXPECT_EQ(item("Search")->body, "# Search\nFind things.");
    const Item *basket = item("Basket");
    ASSERT_TRUE(basket);
    EXPECT_EQ(basket->rank, 7);
    EXPECT_EQ(basket->body, "Fill it.\n\n## From Quorl 2\n\n- Attachment: ![a.png](" +
                                (recordFolder() / "attachments" / "a.png").string() + ")");
    const Item *urgent = item("Urgent");
    ASSERT_TRUE(urgent);
    EXPECT_EQ(urgent->priority, ItemPriority::high);
    EXPECT_EQ(urgent->rank, 0);
    EXPECT_EQ(item("Finished"), nullptr);
}

TEST_F(Quorl2MigrationRun, AFailureBeforeTheRecordIsWrittenTakesNothing)
{
    write("stories/attachments/a.png", "a");
    write("stories/basket.md", "# Basket\n");
    const Survey survey = surveyed();

    // The record's attachments folder cannot be made where a file stands.
    writeTestFile(recordFolder() / "attachments", "in the way");
    Report report = migrated(survey);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].file, "stories/attachments");
    EXPECT_TRUE(report.failed[0].reason.starts_with("not copied, so nothing was imported: ")) << report.failed[0].reason;
    EXPECT_TRUE(report.imported.empty() && report.removed.empty());
    fs::remove(recordFolder() / "attachments");

    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TABLE items;"); }));
    report = migrated(survey);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].file, "record");
    EXPECT_EQ(report.attachments, 1);
    EXPECT_TRUE(report.imported.empty() && report.removed.empty());
    EXPECT_TRUE(fs::exists(projectRoot / "stories" / "basket.md"));
    EXPECT_TRUE(fs::exists(projectRoot / "stories" / "attachments" / "a.png"));
}

// The run may come long after the survey: what then stands in an
// attachment's place is copied only while it is still a regular file, and
// a link is never followed out of the project.
TEST_F(Quorl2MigrationRun, AnAttachmentThatIsNoLongerARegularFileIsNotCopied)
{
    const fs::path secret = testing::pathIn(directory, "secret.txt");
    writeTestFile(secret, "private");
    const fs::path shot = projectRoot / "stories" / "attachments" / "shot.png";
    struct Case {
        const char *name;
        std::function<void()> replace;
        std::string reason;
    };
    const Case cases[] = {
        {"a link", [&] { fs::create_symlink(secret, shot); }, "shot.png changed into a link since the survey."},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(shot.c_str(), 0600), 0); }, "shot.png is no longer a regular file."},
        {"a folder", [&] { fs::create_directory(shot); }, "shot.png is no longer a regular file."},
    };
    for (const Case &c : cases) {
        write("stories/attachments/shot.png", "image");
        write("stories/basket.md", "# Basket\n");
        const Survey survey = surveyed();
        fs::remove(shot);
        c.replace();
        const Report report = migrated(survey);
        ASSERT_EQ(report.failed.size(), 1u) << c.name;
        EXPECT_EQ(report.failed[0].reason, "not copied, so nothing was imported: " + c.reason) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(recordFolder() / "attachments" / "shot.png"))) << c.name;
        EXPECT_TRUE(report.imported.empty()) << c.name;
        EXPECT_TRUE(fs::exists(projectRoot / "stories" / "basket.md")) << c.name;
        fs::remove(shot);
    }
}

// The attachments folder made a link after the survey: each attachment was
// opened through it and whatever of that name the link's target held, from
// outside the project, was copied beside the record.
TEST_F(Quorl2MigrationRun, AnAttachmentReachedThroughALinkOutsideIsNotCopied)
{
    write("stories/attachments/shot.png", "image");
    write("stories/basket.md", "# Basket\n");
    const Survey survey = surveyed();
    const fs::path outside = testing::pathIn(directory, "private");
    writeTestFile(outside / "shot.png", "private");
    fs::remove_all(projectRoot / "stories" / "attachments");
    fs::create_directory_symlink(outside, projectRoot / "stories" / "attachments");

    const Report report = migrated(survey);
    EXPECT_EQ(report.failed, (std::vector<Problem>{{"stories/attachments", "not copied, so nothing was imported: "
                                                                           "shot.png no longer lies inside the "
                                                                           "project folder."}}));
    EXPECT_EQ(report.attachments, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(recordFolder() / "attachments" / "shot.png")));
    EXPECT_TRUE(report.imported.empty());
    EXPECT_EQ(readWholeFile(outside / "shot.png"), "private");
}

// A disk that fills during a copy, here a file size limit: the torn copy
// goes, so it neither passes for the attachment nor keeps the room it took.
TEST_F(Quorl2MigrationRun, ACopyCutShortLeavesNoPartOfItBehind)
{
    write("stories/attachments/a.png", "small");
    write("stories/attachments/b.bin", std::string(256 * 1024, 'x'));
    write("stories/basket.md", "# Basket\n");
    const Survey survey = surveyed();
    testing::FileSizeCap full(64 * 1024);
    ASSERT_TRUE(full.set());
    const Report report = migrated(survey);
    full.lift();

    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].reason, "not copied, so nothing was imported: b.bin could not be copied: File too large.");
    EXPECT_EQ(report.attachments, 1);
    EXPECT_EQ(readWholeFile(recordFolder() / "attachments" / "a.png"), "small");
    EXPECT_FALSE(fs::exists(recordFolder() / "attachments" / "b.bin"));
    EXPECT_TRUE(fs::exists(projectRoot / "stories" / "attachments" / "b.bin"));
}

TEST_F(Quorl2MigrationRun, ARefusedItemKeepsItsFilesAndItsRankForTheNext)
{
    // A slug of spaces is the title of last resort, and the record refuses
    // a blank title.
    write("stories/ .md", "Nothing to call it.");
    write("stories/pay.md", "# Pay\n");
    const Report report = migrated(surveyed());
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].file, "stories/ .md");
    EXPECT_EQ(report.imported, std::vector<std::string>{"Pay"});
    EXPECT_EQ(item("Pay")->rank, 0);
    EXPECT_TRUE(fs::exists(projectRoot / "stories" / " .md"));
    EXPECT_EQ(report.left, std::vector<std::string>{"stories/ .md"});
}

TEST_F(Quorl2MigrationRun, AnEntryWrittenBeforeIsNotWrittenAgainAndNothingOutsideIsRemoved)
{
    write("stories/pay.md", "# Pay\n");
    write("stories/ship.md", "# Ship\n");
    const Survey first = surveyed();
    EXPECT_EQ(migrated(first).imported, (std::vector<std::string>{"Pay", "Ship"}));

    // As if removing the file had failed: the same bytes are back, and one
    // story was changed since.
    write("stories/pay.md", "# Pay\n");
    write("stories/ship.md", "# Ship\nMore to it now.\n");
    const Survey second = surveyed();
    ASSERT_EQ(second.stories.size(), 2u);
    EXPECT_TRUE(second.stories[0].imported);
    EXPECT_FALSE(second.stories[1].imported);
    const Report again = migrated(second);
    EXPECT_EQ(again.imported, std::vector<std::string>{"Ship"});
    EXPECT_EQ(again.removed, (std::vector<std::string>{"stories/pay.md", "stories/ship.md"}));
    std::int64_t pays = 0;
    for (const Item &item : openItems())
        pays += item.title == "Pay";
    EXPECT_EQ(pays, 1);

    // A survey is only what it says; a path outside the project is kept.
    const fs::path outside = projectRoot.parent_path() / "elsewhere.md";
    writeTestFile(outside, "# Elsewhere\n");
    Survey stale = first;
    stale.stories = {Story{.slug = "elsewhere", .file = outside, .title = "Elsewhere", .done = true}};
    const Report kept = migrated(stale);
    ASSERT_EQ(kept.failed.size(), 1u);
    EXPECT_EQ(kept.failed[0], (Problem{outside.string(), "not removed: it lies outside the project folder."}));
    EXPECT_TRUE(fs::exists(outside));
}

// The stories folder made a link out of the project after the survey: its
// files were kept, but the emptied epics folder at the link's target went.
TEST_F(Quorl2MigrationRun, NoFolderOutsideTheProjectIsTidiedAway)
{
    write("stories/pay.md", "# Pay\n");
    write("stories/epics/.DS_Store", "");
    const Survey survey = surveyed();
    const fs::path outside = testing::pathIn(directory, "elsewhere");
    fs::rename(projectRoot / "stories", outside);
    fs::create_directory_symlink(outside, projectRoot / "stories");

    const Report report = migrated(survey);
    EXPECT_EQ(report.failed,
              (std::vector<Problem>{{"stories/pay.md", "not removed: it lies outside the project folder."}}));
    EXPECT_EQ(readWholeFile(outside / "pay.md"), "# Pay\n");
    EXPECT_TRUE(fs::exists(outside / "epics" / ".DS_Store"));
}

// Each change on disk of a run, in the order it was made in the record's
// folder: the ledger's replacing rename and each write of the record's log.
class RecordFolderChanges {
public:
    explicit RecordFolderChanges(const fs::path &folder) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_watch, folder.c_str(), IN_MOVED_TO | IN_MODIFY);
    }
    ~RecordFolderChanges() { ::close(m_watch); }

    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t count; (count = ::read(m_watch, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + count;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    found.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return found;
    }

private:
    int m_watch;
};

// A run stopped between writing an item and noting its file in the ledger
// wrote that item again at the next run. The ledger now names the file and
// its item before the item is written.
TEST_F(Quorl2MigrationRun, TheLedgerNotesAFileAndItsItemBeforeTheItemIsWritten)
{
    write("stories/pay.md", "# Pay\n");
    const Survey survey = surveyed();
    RecordFolderChanges changes(recordFolder());
    EXPECT_EQ(migrated(survey).imported, std::vector<std::string>{"Pay"});
    const std::vector<std::string> names = changes.names();
    const auto ledger = std::find(names.begin(), names.end(), "migration-imported.json");
    const auto record = std::find_if(names.begin(), names.end(),
                                     [](const std::string &name) { return name.ends_with(".sqlite-wal"); });
    ASSERT_NE(ledger, names.end());
    ASSERT_NE(record, names.end());
    EXPECT_LT(ledger, record);
    const Item *pay = item("Pay");
    ASSERT_TRUE(pay);
    EXPECT_EQ(ImportLedger::load(recordFolder()).item("stories/pay.md", survey.stories[0].digest), pay->id);
}

// What a run stopped at either side of the item's write leaves: the next
// run writes each item once.
TEST_F(Quorl2MigrationRun, ARunStoppedAtEitherSideOfAnItemsWriteWritesItOnceInTheNext)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "stopped after the write" : "stopped before the write");
        fs::remove_all(projectRoot / "stories");
        const std::string text = written ? "# Ship\nAfter.\n" : "# Ship\nBefore.\n";
        write("stories/ship.md", text);
        const Survey survey = surveyed();
        const QUuid id = QUuid::createUuid();
        ImportLedger ledger = ImportLedger::load(recordFolder());
        ledger.add("stories/ship.md", survey.stories[0].digest, id);
        ledger.save(recordFolder());
        if (written) {
            Item earlier("Ship", "After.", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional);
            earlier.id = id;
            runTask(store->insert(std::move(earlier)));
        }

        const Report report = migrated(survey);
        EXPECT_EQ(report.imported, written ? std::vector<std::string>{} : std::vector<std::string>{"Ship"});
        EXPECT_EQ(report.removed, std::vector<std::string>{"stories/ship.md"});
        std::vector<QUuid> ships;
        for (const Item &item : openItems())
            if (item.title == "Ship")
                ships.push_back(item.id);
        EXPECT_EQ(ships, std::vector<QUuid>{id});
        runTask(store->perform([](StoreSession &session) { session.database().run("DELETE FROM items"); }));
    }
}

// A run whose record refuses one item half way, then a run again once the
// record takes it: each story comes in once, and no file goes before its
// item is in the record.
TEST_F(Quorl2MigrationRun, ARunFailingHalfWayAndRunAgainWritesEachItemOnce)
{
    write("stories/a-pay.md", "# Pay\n");
    write("stories/b-ship.md", "# Ship\n");
    write(".quorl/state/stories/b-ship.json", R"({"commencedAt": 1})");
    write("stories/c-zip.md", "# Zip\n");
    runTask(store->perform([](StoreSession &session) {
        session.database().execute("CREATE TRIGGER refuse_ship BEFORE INSERT ON items WHEN NEW.title = 'Ship' "
                                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    }));
    const Report first = migrated(surveyed());
    EXPECT_EQ(first.imported, (std::vector<std::string>{"Pay", "Zip"}));
    ASSERT_EQ(first.failed.size(), 1u);
    EXPECT_EQ(first.failed[0].file, "stories/b-ship.md");
    EXPECT_NE(first.failed[0].reason.find("the disk is full"), std::string::npos) << first.failed[0].reason;
    EXPECT_EQ(first.left, std::vector<std::string>{"stories/b-ship.md"});
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/stories/b-ship.json"), R"({"commencedAt": 1})");

    runTask(store->perform([](StoreSession &session) { session.database().execute("DROP TRIGGER refuse_ship;"); }));
    const Survey again = surveyed();
    ASSERT_EQ(again.stories.size(), 1u);
    EXPECT_TRUE(again.stories[0].started);
    const Report second = migrated(again);
    EXPECT_EQ(second.imported, std::vector<std::string>{"Ship"});
    EXPECT_TRUE(second.failed.empty());
    EXPECT_TRUE(second.stateRemoved);
    std::vector<std::string> titles;
    for (const Item &item : openItems())
        titles.push_back(item.title);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Pay", "Ship", "Zip"}));
}

// The state files were removed without a look at their bytes, though the
// story files were compared with the survey's.
TEST_F(Quorl2MigrationRun, AStateFileChangedSinceTheSurveyIsKept)
{
    write("stories/pay.md", "# Pay\n");
    write(".quorl/state/stories/pay.json", R"({"commencedAt": 1})");
    const Survey survey = surveyed();
    write(".quorl/state/stories/pay.json", R"({"commencedAt": 1, "note": "written since"})");

    const Report report = migrated(survey);
    EXPECT_EQ(report.imported, std::vector<std::string>{"Pay"});
    EXPECT_EQ(report.removed, std::vector<std::string>{"stories/pay.md"});
    EXPECT_EQ(report.failed, (std::vector<Problem>{{".quorl/state/stories/pay.json",
                                                    "changed since the survey, so it was not removed."}}));
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/stories/pay.json"),
              R"({"commencedAt": 1, "note": "written since"})");
    EXPECT_FALSE(report.stateRemoved);
}

// A state file written after the survey for a story or epic that had none
// went with the rest of the old state folder, unread.
TEST_F(Quorl2MigrationRun, AStateFileWrittenSinceTheSurveyIsKept)
{
    write("stories/pay.md", "# Pay\n");
    write("stories/epics/shop.md", "# Shop\n");
    write("stories/ship.md", "# Ship\n");
    write(".quorl/state/stories/ship.json", R"({"commencedAt": 1})");
    const Survey survey = surveyed();
    write(".quorl/state/stories/pay.json", R"({"accepted": 1})");
    write(".quorl/state/epics/shop.json", R"({"startedAt": 1})");

    const Report report = migrated(survey);
    EXPECT_EQ(report.imported, (std::vector<std::string>{"Shop", "Pay", "Ship"}));
    EXPECT_EQ(report.removed, (std::vector<std::string>{"stories/epics/shop.md", "stories/pay.md", "stories/ship.md",
                                                        ".quorl/state/stories/ship.json"}));
    const std::string kept = "changed since the survey, so it was not removed.";
    EXPECT_EQ(report.failed, (std::vector<Problem>{{".quorl/state/epics/shop.json", kept},
                                                   {".quorl/state/stories/pay.json", kept}}));
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/stories/pay.json"), R"({"accepted": 1})");
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/epics/shop.json"), R"({"startedAt": 1})");
    EXPECT_FALSE(report.stateRemoved);
}

TEST_F(Quorl2MigrationRun, AFileChangedSinceTheSurveyIsKeptAndNotImported)
{
    struct Case {
        std::string name;
        std::string file;
        std::function<void()> change;
        std::vector<std::string> imported;
    };
    const Case cases[] = {
        {"an open story edited", "stories/pay.md", [this] { write("stories/pay.md", "# Pay\nAnd the tax.\n"); },
         {"Shop", "Ship"}},
        {"an open epic edited", "stories/epics/shop.md", [this] { write("stories/epics/shop.md", "# Shop\nMore.\n"); },
         {"Pay", "Ship"}},
        {"a done story edited", "stories/done.md",
         [this] { write("stories/done.md", "---\nmergedAt: 1\n---\n# Done\nA note.\n"); }, {"Shop", "Pay", "Ship"}},
        {"an open story removed", "stories/pay.md", [this] { fs::remove(projectRoot / "stories/pay.md"); },
         {"Shop", "Ship"}},
        {"an open story renamed", "stories/pay.md",
         [this] { fs::rename(projectRoot / "stories/pay.md", projectRoot / "stories/payment.md"); },
         {"Shop", "Ship"}},
    };
    for (const Case &example : cases) {
        fs::remove_all(projectRoot / "stories");
        fs::remove_all(projectRoot / ".quorl");
        // Bytes of their own in each case, so the import ledger of the cases
        // before knows none of them.
        const std::string text = "\n" + example.name + "\n";
        write("stories/pay.md", "# Pay" + text);
        write(".quorl/state/stories/pay.json", R"({"commencedAt": 1})");
        write("stories/epics/shop.md", "# Shop" + text);
        write("stories/done.md", "---\nmergedAt: 1\n---\n# Done" + text);
        write("stories/ship.md", "# Ship" + text);
        const Survey survey = surveyed();
        example.change();
        const std::string now = fs::exists(projectRoot / example.file) ? readWholeFile(projectRoot / example.file) : "";

        const Report report = migrated(survey);
        EXPECT_EQ(report.failed, (std::vector<Problem>{{example.file, "changed since the survey, so it was neither "
                                                                      "imported nor removed; check again to migrate "
                                                                      "it as it is now."}}))
            << example.name;
        if (!now.empty())
            EXPECT_EQ(readWholeFile(projectRoot / example.file), now) << example.name;
        EXPECT_EQ(report.imported, example.imported) << example.name;
        // A file that came in since stays, and is listed.
        if (fs::exists(projectRoot / "stories/payment.md"))
            EXPECT_EQ(report.left, (std::vector<std::string>{"stories/payment.md"})) << example.name;
    }
}

// A story or epic done by its state was removed, not imported, on the
// strength of the state the survey read, though that state had been opened
// again, cut short or removed since: its text went without reaching the
// record.
TEST_F(Quorl2MigrationRun, AnEntryDoneByAStateChangedSinceTheSurveyIsKept)
{
    struct Case {
        std::string name;
        std::string file;
        std::string state;
        std::optional<std::string> now;
    };
    const Case cases[] = {
        {"a done story opened again", "stories/done.md", ".quorl/state/stories/done.json", R"({"commencedAt": 1})"},
        {"a done story's state cut short", "stories/done.md", ".quorl/state/stories/done.json", R"({"accep)"},
        {"a done story's state removed", "stories/done.md", ".quorl/state/stories/done.json", std::nullopt},
        {"a done epic opened again", "stories/epics/old.md", ".quorl/state/epics/old.json", R"({"startedAt": 1})"},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        fs::remove_all(projectRoot / "stories");
        fs::remove_all(projectRoot / ".quorl");
        const std::string text = "# Done\n" + example.name + "\n";
        write("stories/done.md", text);
        write(".quorl/state/stories/done.json", R"({"accepted": 1})");
        write("stories/epics/old.md", text);
        write(".quorl/state/epics/old.json", R"({"completedAt": 1})");
        write("stories/pay.md", "# Pay\n" + example.name + "\n");
        const Survey survey = surveyed();
        ASSERT_EQ(survey.open().size(), 1u);
        ASSERT_TRUE(survey.openEpics().empty());
        if (example.now)
            write(example.state, *example.now);
        else
            fs::remove(projectRoot / example.state);

        const Report report = migrated(survey);
        EXPECT_EQ(report.failed, (std::vector<Problem>{{example.file, "its state changed since the survey, so it was "
                                                                      "neither imported nor removed; check again to "
                                                                      "migrate it as it is now."}}));
        EXPECT_EQ(report.imported, std::vector<std::string>{"Pay"});
        ASSERT_TRUE(fs::exists(projectRoot / example.file));
        EXPECT_EQ(readWholeFile(projectRoot / example.file), text);
        if (example.now)
            EXPECT_EQ(readWholeFile(projectRoot / example.state), *example.now);
        EXPECT_FALSE(report.stateRemoved);
    }
}

// The stories folder gone between the survey and the run, as on a switch
// to a branch without it: the run took none of its stories, yet removed
// their state, so the story done there came back open with the folder and
// was imported as open work.
TEST_F(Quorl2MigrationRun, TheStateOfAnEntryTheRunDidNotTakeStays)
{
    const std::pair<std::string, std::string> states[] = {{"stories/pay", R"({"commencedAt": 1})"},
                                                          {"stories/done", R"({"accepted": 1})"},
                                                          {"epics/shop", R"({"startedAt": 1})"}};
    for (const auto &[entry, state] : states) {
        const std::string slug = entry.substr(entry.find('/') + 1);
        write((entry.starts_with("epics") ? "stories/epics/" : "stories/") + slug + ".md", "# " + slug + "\n");
        write(".quorl/state/" + entry + ".json", state);
    }
    const Survey survey = surveyed();
    const fs::path away = testing::pathIn(directory, "stories-elsewhere");
    fs::rename(projectRoot / "stories", away);

    const Report report = migrated(survey);
    EXPECT_TRUE(report.imported.empty());
    EXPECT_TRUE(report.removed.empty());
    EXPECT_EQ(report.failed.size(), 3u);
    EXPECT_FALSE(report.stateRemoved);
    for (const auto &[entry, state] : states)
        EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state" / (entry + ".json")), state) << entry;

    fs::rename(away, projectRoot / "stories");
    const Survey back = surveyed();
    EXPECT_EQ(back, survey);
    EXPECT_EQ(migrated(back).imported, (std::vector<std::string>{"shop", "pay"}));
}

TEST_F(Quorl2MigrationRun, TheStateOfAnEntryLeftInPlaceStaysAndTheRestGoes)
{
    // A slug of spaces gives a blank title, which the record refuses.
    write("stories/ .md", "Nothing to call it.");
    write(".quorl/state/stories/ .json", R"({"commencedAt": 1})");
    write("stories/broken.md", "---\nname: [unclosed\n---\n");
    write(".quorl/state/stories/broken.json", R"({"commencedAt": 2})");
    write("stories/pay.md", "# Pay\n");
    write(".quorl/state/stories/pay.json", R"({"commencedAt": 3})");
    write(".quorl/state/epics/gone.json", R"({"completedAt": 1})");
    const Report report = migrated(surveyed());
    EXPECT_EQ(report.imported, std::vector<std::string>{"Pay"});
    EXPECT_FALSE(report.stateRemoved);
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/stories/ .json"), R"({"commencedAt": 1})");
    EXPECT_EQ(readWholeFile(projectRoot / ".quorl/state/stories/broken.json"), R"({"commencedAt": 2})");
    EXPECT_FALSE(fs::exists(projectRoot / ".quorl/state/stories/pay.json"));
    EXPECT_FALSE(fs::exists(projectRoot / ".quorl/state/epics"));
}

// A story's name may take all the room a file name has, which leaves none
// for the ".json" of a state file: the older client could not have written
// one, and its absence is no reason to keep the story or its neighbours'.
TEST_F(Quorl2MigrationRun, AStoryWhoseNameLeavesNoRoomForAStateFileIsMigrated)
{
    for (const std::size_t length : {std::size_t(250), std::size_t(252)}) {
        const std::string slug(length, 'x');
        write("stories/" + slug + ".md", "# Long " + std::to_string(length) + "\n");
        write(".quorl/state/stories/pay.json", R"({"commencedAt": 1})");
        write("stories/pay.md", "# Pay " + std::to_string(length) + "\n");
        const Survey survey = surveyed();
        EXPECT_TRUE(survey.unreadable.empty()) << survey.unreadable.front().reason;
        const Report report = migrated(survey);
        EXPECT_EQ(report.imported, (std::vector<std::string>{"Pay " + std::to_string(length),
                                                             "Long " + std::to_string(length)}));
        EXPECT_TRUE(report.failed.empty()) << report.failed.front().file << ": " << report.failed.front().reason;
        EXPECT_TRUE(report.stateRemoved) << length;
        EXPECT_FALSE(fs::exists(projectRoot / "stories")) << length;
    }
}

} // namespace
} // namespace quorl::Quorl2Migration
