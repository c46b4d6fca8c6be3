#include "work_record_fixture.h"

#include "../store_work_reads.h"
#include "lifecycle/engine/snapshot/work_reads.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quorl::testing {
namespace {

class LoadRefusal : public WorkRecordTest {
protected:
    std::string loadFailure()
    {
        return failureOf([&] { runTask(WorkSnapshot::load(store, clock.now(), std::nullopt, log)); });
    }

    // The same reads on one connection inside a transaction.
    std::string oneConnectionFailure()
    {
        return failureOf([&] {
            perform([&](StoreSession &session) {
                return session.transaction([&] {
                    std::vector<std::string> missing;
                    return buildWorkSnapshot(*gatheredWorkReads(session), clock.now(), std::nullopt, missing);
                });
            });
        });
    }

    // The store's own reads, one subject at a time.
    std::string storeReadsFailure()
    {
        return failureOf([&] {
            perform([&](StoreSession &session) {
                std::vector<std::string> missing;
                return buildWorkSnapshot(*storeWorkReads(session), clock.now(), std::nullopt, missing);
            });
        });
    }
};

// The load reads whole tables at once and puts them in order in memory; a
// row it cannot read fails it as the store's own reads, one subject at a
// time in their orders, fail: on the first bad row in that order.
TEST_F(LoadRefusal, ABadRowFailsTheLoadAsTheStoresOwnReadFails)
{
    struct Case {
        const char *table;
        // Makes two rows of the table: the one made second stands first in
        // the table's order.
        std::function<void(const Item &story)> make;
    };
    const Case cases[] = {
        {"subtasks",
         [&](const Item &story) {
             addSubtask(story.id, 1, "Errors");
             addSubtask(story.id, 0, "Form");
         }},
        {"shows",
         [&](const Item &story) {
             addShow(story.id, std::nullopt, "aaa");
             addShow(story.id, std::nullopt, "bbb");
             perform([](StoreSession &session) {
                 session.database().run("UPDATE shows SET shown_at = '2001-01-01T00:00:00.000Z' WHERE rowid = "
                                        "(SELECT max(rowid) FROM shows)");
             });
         }},
        {"stage_completions",
         [&](const Item &story) {
             complete(Stage::story(StoryStage::draft), story.id);
             complete(Stage::story(StoryStage::subtasks), story.id);
             perform([](StoreSession &session) {
                 session.database().run("UPDATE stage_completions SET completed_at = '2001-01-01T00:00:00.000Z' "
                                        "WHERE rowid = (SELECT max(rowid) FROM stage_completions)");
             });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const Epic epic = addStartedEpic(std::string("Epic of ") + c.table, true);
        const Item story = addStory(std::string("Story of ") + c.table, epic.id);
        c.make(story);
        const std::string table = c.table;
        perform([&table](StoreSession &session) {
            session.database().run("UPDATE " + table + " SET created_at = 'soon' WHERE rowid = (SELECT min(rowid) FROM "
                                   + table + ")");
            session.database().run("UPDATE " + table + " SET updated_at = 'later' WHERE rowid = (SELECT max(rowid) FROM "
                                   + table + ")");
        });

        const std::string failure = loadFailure();
        EXPECT_EQ(failure, "Malformed timestamp 'later' in the record.");
        EXPECT_EQ(failure, storeReadsFailure());

        perform([&table](StoreSession &session) { session.database().run("DELETE FROM " + table); });
    }
}

// The tables are read on several connections at once; with bad rows on
// two of them the load still fails on the table that reading one table
// after the other reaches first, as the same reads do on one connection
// inside a transaction.
TEST_F(LoadRefusal, BadRowsOnBothConnectionsFailAsOneConnectionFails)
{
    struct Case {
        const char *name;
        // Spoils a row of the table read first, then one of a table read
        // later on the other connection.
        const char *first;
        const char *second;
    };
    // Subtasks are read before the stretches and the stretches before the
    // open inputs.
    const Case cases[] = {
        {"subtasks, then stretches", "UPDATE subtasks SET updated_at = 'first'",
         "UPDATE stretches SET started_at = 'second'"},
        {"stretches, then inputs", "UPDATE stretches SET started_at = 'first'",
         "UPDATE inputs SET updated_at = 'second'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Item story = addStory(std::string("Story of ") + c.name);
        addSubtask(story.id, 0, "Form");
        // Open, so that its spoilt start breaks no check of the table.
        addStretch(story.id, StretchKind::working, clock.now() - std::chrono::minutes(5), std::nullopt);
        addInput(InputKind::look, story.id);
        perform([&c](StoreSession &session) {
            session.database().run(c.first);
            session.database().run(c.second);
        });

        const std::string failure = loadFailure();
        EXPECT_EQ(failure, "Malformed timestamp 'first' in the record.");
        EXPECT_EQ(failure, oneConnectionFailure());

        perform([](StoreSession &session) {
            for (const char *table : {"subtasks", "stretches", "inputs"})
                session.database().run(std::string("DELETE FROM ") + table);
        });
    }
}

// The stretches are read in parts of their rowids on several connections;
// with bad rows in several parts, or one in a later part only, the load
// still fails on the bad row that comes first in the order of "started_at,
// rowid", as reading the whole table fails, though that row lies in a
// later part than the other.
TEST_F(LoadRefusal, BadStretchesInSeveralPartsFailAsReadingTheWholeTableFails)
{
    struct Case {
        const char *name;
        // The rowids, of eight, of the row spoilt to stand second and of the
        // one spoilt to stand first, where there is one.
        std::int64_t second;
        std::optional<std::int64_t> first;
    };
    const Case cases[] = {
        {"in the first and the last part", 1, 8},
        {"in two parts between", 3, 6},
        {"in one part", 5, 6},
        {"one in the last part only", 8, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Open, so that a spoilt start breaks no check of the table; each of
        // a story of its own, as only one of a kind may be open.
        for (int index = 0; index < 8; ++index)
            addStretch(addStory("Story " + std::to_string(index)).id, StretchKind::working,
                       clock.now() - std::chrono::minutes(5), std::nullopt);
        perform([&c](StoreSession &session) {
            EXPECT_EQ(session.database().queryInt("SELECT max(rowid) FROM stretches"), 8);
            session.database().run("UPDATE stretches SET started_at = 'second' WHERE rowid = ?", {c.second});
            if (c.first)
                session.database().run("UPDATE stretches SET started_at = 'first' WHERE rowid = ?", {*c.first});
        });

        const std::string failure = loadFailure();
        EXPECT_EQ(failure, std::string("Malformed timestamp '") + (c.first ? "first" : "second") + "' in the record.");
        EXPECT_EQ(failure, oneConnectionFailure());

        perform([](StoreSession &session) {
            for (const char *table : {"stretches", "items"})
                session.database().run(std::string("DELETE FROM ") + table);
        });
    }
}

// The events too are read in parts of their rowids: with a bad row in an
// earlier part and one standing before it in the order of "at, created_at,
// rowid" in a later part, the load fails on the later part's, as reading
// the whole table and the store's reads of the story's events fail.
TEST_F(LoadRefusal, BadEventsInSeveralPartsFailAsReadingTheWholeTableFails)
{
    const Item story = addStory("Story with spoilt warnings");
    perform([&](StoreSession &session) {
        for (int index = 0; index < 4; ++index)
            session.insertRow(Event(clock.now(), EventKind::warning, EventSubjectKind::story, story.id, std::nullopt,
                                    std::nullopt, "Warning " + std::to_string(index)));
        session.database().run("UPDATE events SET at = 'second' WHERE rowid = (SELECT min(rowid) FROM events)");
        session.database().run("UPDATE events SET at = 'first' WHERE rowid = (SELECT max(rowid) FROM events)");
    });

    const std::string failure = loadFailure();
    EXPECT_EQ(failure, "Malformed timestamp 'first' in the record.");
    EXPECT_EQ(failure, oneConnectionFailure());
    EXPECT_EQ(failure, storeReadsFailure());
}

// So are the subtasks: with a bad row in each half, the one in the second
// half standing first by its position, the load fails on that one, as
// reading the whole table in that order fails.
TEST_F(LoadRefusal, BadSubtasksInBothHalvesFailAsReadingTheWholeTableFails)
{
    const Item story = addStory("Story with spoilt subtasks");
    for (const int position : {1, 2, 3, 0})
        addSubtask(story.id, position, "Part " + std::to_string(position));
    perform([](StoreSession &session) {
        session.database().run("UPDATE subtasks SET updated_at = 'second' WHERE rowid = (SELECT min(rowid) FROM "
                               "subtasks)");
        session.database().run("UPDATE subtasks SET updated_at = 'first' WHERE rowid = (SELECT max(rowid) FROM "
                               "subtasks)");
    });

    const std::string failure = loadFailure();
    EXPECT_EQ(failure, "Malformed timestamp 'first' in the record.");
    EXPECT_EQ(failure, oneConnectionFailure());
}

// The items too are read in two halves of their rowids; with a bad row in
// each half, the one made later standing first in the order its read
// takes, the load fails on that one, as the store's reads fail: those of
// epics in the plan's order, the stories in the backlog's order.
TEST_F(LoadRefusal, BadItemsInBothHalvesFailAsTheStoresReadsFail)
{
    struct Case {
        const char *name;
        bool inEpic;
    };
    const Case cases[] = {{"of an epic", true}, {"outside epics", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUuid> epic = c.inEpic ? std::optional(addEpic(c.name).id) : std::nullopt;
        const std::optional<QUuid> later = epic ? std::optional(addPhase(*epic, 1).id) : std::nullopt;
        const std::optional<QUuid> earlier = epic ? std::optional(addPhase(*epic, 0).id) : std::nullopt;
        addStory("Made first, standing last", epic, later);
        const Item first = addStory("Made last, standing first", epic, earlier);
        if (!epic) {
            Item urgent = first;
            urgent.priority = ItemPriority::high;
            change(urgent);
        }
        perform([](StoreSession &session) {
            session.database().run(
                "UPDATE items SET created_at = 'second' WHERE rowid = (SELECT min(rowid) FROM items)");
            session.database().run(
                "UPDATE items SET created_at = 'first' WHERE rowid = (SELECT max(rowid) FROM items)");
        });

        const std::string failure = loadFailure();
        EXPECT_EQ(failure, "Malformed timestamp 'first' in the record.");
        EXPECT_EQ(failure, oneConnectionFailure());
        EXPECT_EQ(failure, storeReadsFailure());

        perform([](StoreSession &session) {
            for (const char *table : {"items", "phases", "epics"})
                session.database().run(std::string("DELETE FROM ") + table);
        });
    }
}

// Stories that cannot be read in memory are read from the record only
// when the load asks for them; where that read fails too, the statements
// the load makes on the record about its epics still come first, as the
// store's own reads make them: an epic's failure is the one met.
TEST_F(LoadRefusal, AnEpicsRecordFailureComesBeforeTheStoriesFailure)
{
    // Not started, so its green lights are read from the record, answered
    // ones too, which the load's tables leave out.
    const Epic epic = addEpic("Epic with a spoilt answer");
    addInput(InputKind::greenLight, epic.id);
    // Outside epics, so only the read of the stories meets them; the one
    // made later stands first in the backlog's order.
    addStory("Made first, standing last");
    Item urgent = addStory("Made last, standing first");
    urgent.priority = ItemPriority::high;
    change(urgent);
    perform([](StoreSession &session) {
        session.database().run("UPDATE inputs SET answered_at = '2001-01-01T00:00:00.000Z', verdict = 'approved', "
                               "updated_at = 'epic'");
        session.database().run("UPDATE items SET created_at = 'second' WHERE rowid = (SELECT min(rowid) FROM items)");
        session.database().run("UPDATE items SET created_at = 'first' WHERE rowid = (SELECT max(rowid) FROM items)");
    });

    const std::string failure = loadFailure();
    EXPECT_EQ(failure, "Malformed timestamp 'epic' in the record.");
    EXPECT_EQ(failure, oneConnectionFailure());
    EXPECT_EQ(failure, storeReadsFailure());
}

} // namespace
} // namespace quorl::testing
