#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/scope_surface.h"
#include "record/setup/surface.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/input.h"
#include "record/types/item_scope.h"
#include "record/types/note.h"
#include "record/types/option.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/story_test.h"
#include "record/types/stretch.h"

#include "record_test_support.h"
#include "record_testing.h"
#include "support/manual_clock.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

// A migrated record with one row of every table the history, request and
// proof records refer to.
class StoredRecords : public ::testing::Test {
protected:
    QTemporaryDir directory;
    std::filesystem::path url = pathIn(directory);
    ManualClock clock;
    std::unique_ptr<SQLiteDatabase> database = openMigrated();
    StoreSession session{*database, clock};

    RoleConversation conversation = session.insert(
        RoleConversation(ConversationRole::developer, std::nullopt, std::nullopt, Provider::claude, std::nullopt,
                         at("2026-03-04T09:00:00.000Z")));
    Surface surface = session.insert(Surface("Phone", SurfaceKind::phone, "device", 1, std::nullopt, std::nullopt,
                                             false, std::nullopt, std::nullopt));
    Item story = session.insert(sample::bareItem());
    Subtask subtask = session.insert(Subtask(story.id, 0, "The banner", std::nullopt, "judge", "not", false));
    Option option = session.insert(Option(OptionAboutKind::question, QUuid::createUuid(), 0, "Yes", "", true));
    Scope scope = session.insert(Scope("App", ScopeKind::app));
    ProjectTest test = session.insert(ProjectTest("unit", "unit", "ctest", std::nullopt, TestStatus::discovered,
                                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  std::nullopt));
    GateRun run = session.insert(GateRun(GateKind::story, story.id, "abc", GateRequester::developer,
                                         at("2026-03-04T09:00:00.000Z")));

    std::unique_ptr<SQLiteDatabase> openMigrated()
    {
        placeCurrentRecord(url);
        return std::make_unique<SQLiteDatabase>(url);
    }

    // Inserts, then reads back, and expects both to be the record with the
    // store's stamps.
    template<typename T>
    void expectRoundTrip(T record)
    {
        clock.advance(std::chrono::seconds(1));
        const T stored = session.insert(record);
        record.createdAt = session.now();
        record.updatedAt = session.now();
        record.deletedAt.reset();
        EXPECT_EQ(stored, record) << T::schema.table;
        EXPECT_EQ(session.fetch<T>(record.id), record) << T::schema.table;
    }

    // Writes the record's columns as they are, past its validation, under a
    // fresh id so that only the table's own rules can refuse the row.
    template<typename T>
    std::string rawInsertFailure(const T &record, const std::vector<std::pair<std::string, SQLValue>> &changes = {})
    {
        Columns columns = T::schema.encode(record);
        for (const auto &[column, value] : changes)
            std::find_if(columns.begin(), columns.end(), [&](const auto &pair) { return pair.first == column; })
                ->second = value;
        std::string names = "\"id\", \"created_at\", \"updated_at\"";
        std::string places = "?, ?, ?";
        std::vector<SQLValue> values{sqlUUID(QUuid::createUuid()), sqlDate(clock.now()), sqlDate(clock.now())};
        for (const auto &[column, value] : columns) {
            names += ", \"" + column + "\"";
            places += ", ?";
            values.push_back(value);
        }
        return failureOf([&] {
            database->run("INSERT INTO " + std::string(T::schema.table) + " (" + names + ") VALUES (" + places + ")",
                          values);
        });
    }
};

Input storedInput(InputKind kind, const QUuid &about)
{
    return Input(kind, about, std::nullopt, std::nullopt, at("2026-03-04T10:00:00.000Z"), Party::person(),
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

TEST_F(StoredRecords, EveryRecordTypeRoundTrips)
{
    const Date ten = at("2026-03-04T10:00:00.000Z");
    const Date eleven = at("2026-03-04T11:00:00.500Z");
    const QUuid subject = QUuid::createUuid();
    const Show show(story.id, subtask.id, surface.id, conversation.id, "abc", "The banner is red.", "/banner", ten,
                    ShowVerdict::sentBack, eleven, "Too red", eleven, InstallResult::installed, ten);
    const Question question(conversation.id, "Which port?", "We run two servers.", QuestionRoute::coordinator,
                            conversation.id, ten, eleven, "8080", Party::conversation(conversation.id), "leaning 8080",
                            std::nullopt);
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"event",
         [&] {
             expectRoundTrip(Event(ten, EventKind::rePlan, EventSubjectKind::epic, subject, conversation.id, "abc",
                                   "re-planned", "the old\nplan"));
             expectRoundTrip(Event(ten, EventKind::warning, EventSubjectKind::queue, subject));
         }},
        {"stretch",
         [&] {
             expectRoundTrip(Stretch(StretchSubjectKind::conversation, conversation.id, StretchKind::working, ten,
                                     eleven, {1, 2, 3, 4}));
             expectRoundTrip(Stretch(StretchSubjectKind::queue, subject, StretchKind::stopped, ten));
         }},
        {"role conversation",
         [&] {
             expectRoundTrip(RoleConversation(ConversationRole::patternChecker, ConversationAboutKind::story,
                                              story.id, Provider::codex, "session", ten, eleven, eleven));
             expectRoundTrip(RoleConversation(ConversationRole::adhoc, std::nullopt, std::nullopt, Provider::claude,
                                              std::nullopt, ten));
         }},
        {"input",
         [&] {
             expectRoundTrip(Input(InputKind::direction, show.id, surface.id, subject, ten,
                                   Party::conversation(conversation.id), 5, eleven, InputVerdict::redirect,
                                   "Go left", std::nullopt, option.id));
             Input housekeeping = storedInput(InputKind::housekeeping, subject);
             housekeeping.holds = story.id;
             expectRoundTrip(housekeeping);
             expectRoundTrip(storedInput(InputKind::greenLight, subject));
         }},
        {"question",
         [&] {
             expectRoundTrip(question);
             Question reopened(conversation.id, "Which?", std::nullopt, QuestionRoute::person, std::nullopt, ten,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, "8080");
             expectRoundTrip(reopened);
         }},
        {"option",
         [&] {
             expectRoundTrip(Option(OptionAboutKind::show, show.id, 0, "Left", "Go\nleft", true));
             expectRoundTrip(Option(OptionAboutKind::show, show.id, 1, "Right", "", false));
         }},
        {"note",
         [&] {
             expectRoundTrip(Note(NoteAboutKind::release, subject, conversation.id, "one\ntwo", eleven));
             expectRoundTrip(Note(NoteAboutKind::item, story.id, std::nullopt, "unread"));
         }},
        {"finding",
         [&] {
             expectRoundTrip(Finding(FindingKind::setup, "No README", "Nobody knows how to start.", "readme",
                                     conversation.id, FindingStatus::done, eleven, SetupPart::readme));
             expectRoundTrip(Finding(FindingKind::cleanup, "Dead code", "It slows reading.", "", std::nullopt,
                                     FindingStatus::open));
         }},
        {"scope and its links",
         [&] {
             expectRoundTrip(Scope(" Web ", ScopeKind::feature));
             expectRoundTrip(ScopePath(scope.id, "src/**"));
             expectRoundTrip(ScopePath(scope.id, "src/**"));
             expectRoundTrip(ScopeSurface(scope.id, surface.id));
             expectRoundTrip(ItemScope(story.id, scope.id));
         }},
        {"tests",
         [&] {
             expectRoundTrip(ProjectTest("ui", "snapshot", "npm test", "the page draws", TestStatus::approved, 900,
                                         "web", GateKind::release, "person", 2));
             expectRoundTrip(TestScope(test.id, scope.id));
             expectRoundTrip(StoryTest(story.id, test.id, true, "covers sign-in"));
         }},
        {"gate runs",
         [&] {
             expectRoundTrip(GateRun(GateKind::release, subject, "def", GateRequester::quorl, ten, eleven,
                                     GateResult::green, "/logs/gate.log"));
             expectRoundTrip(GateRunTest(run.id, test.id, TestResult::failed, 1200, true));
             expectRoundTrip(GateRunTest(run.id, test.id, TestResult::skipped, std::nullopt, false));
         }},
        {"surface",
         [&] {
             expectRoundTrip(Surface("Web", SurfaceKind::browser, "http://localhost:3000", 3, "npm run dev", "kill",
                                     true, "firefox", "work"));
         }},
        {"show",
         [&] {
             expectRoundTrip(show);
             expectRoundTrip(Show(story.id, std::nullopt, surface.id, conversation.id, "abc", "Whole story",
                                  std::nullopt, ten));
         }},
    };
    for (const auto &[name, roundTrip] : cases) {
        SCOPED_TRACE(name);
        roundTrip();
    }
}

TEST_F(StoredRecords, ValidationRefusesBeforeAnythingIsWritten)
{
    const Date ten = at("2026-03-04T10:00:00.000Z");
    Input lookDoneWrong = storedInput(InputKind::look, QUuid::createUuid());
    lookDoneWrong.answeredAt = ten;
    lookDoneWrong.verdict = InputVerdict::doIt;
    Show untimed(story.id, std::nullopt, surface.id, conversation.id, "abc", "check", std::nullopt, ten,
                 ShowVerdict::approved);
    struct Case {
        const char *table;
        std::function<void()> insert;
        std::string expected;
    };
    const Case cases[] = {
        {"events",
         [&] { session.insert(Event(ten, EventKind::merged, EventSubjectKind::story, story.id, {}, {}, {}, "")); },
         "Only a re-plan keeps the previous plan."},
        {"stretches",
         [&] { session.insert(Stretch(StretchSubjectKind::queue, QUuid::createUuid(), StretchKind::idle, ten)); },
         "Stopped is the queue's category, and the queue's only one."},
        {"conversations",
         [&] {
             session.insert(RoleConversation(ConversationRole::retro, ConversationAboutKind::epic, std::nullopt,
                                             Provider::codex, std::nullopt, ten));
         },
         "What a conversation is about needs both its kind and id."},
        {"inputs", [&] { session.insert(lookDoneWrong); }, "'do_it' is not a verdict on a look input."},
        {"questions",
         [&] {
             session.insert(Question(conversation.id, " \n", std::nullopt, QuestionRoute::person, std::nullopt, ten,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
         },
         "A question cannot be empty."},
        {"options",
         [&] { session.insert(Option(OptionAboutKind::show, QUuid::createUuid(), -1, "Left", "", false)); },
         "An option's position is not negative."},
        {"notes", [&] { session.insert(Note(NoteAboutKind::epic, QUuid::createUuid(), std::nullopt, "  ")); },
         "A note cannot be empty."},
        {"housekeeping",
         [&] {
             session.insert(Finding(FindingKind::cleanup, "x", "y", "", std::nullopt, FindingStatus::done));
         },
         "A finding is done exactly when it has done_at."},
        {"scope_paths", [&] { session.insert(ScopePath(scope.id, "")); }, "A scope path pattern cannot be empty."},
        {"tests",
         [&] {
             session.insert(ProjectTest("ui", "ui", "npm test", std::nullopt, TestStatus::approved, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt));
         },
         "An approved test says what it proves."},
        {"gate_runs",
         [&] {
             session.insert(GateRun(GateKind::story, story.id, "abc", GateRequester::person, ten, ten));
         },
         "A gate run's finish and result go together."},
        {"surfaces",
         [&] {
             session.insert(Surface("Phone", SurfaceKind::phone, "d", 0, std::nullopt, std::nullopt, false,
                                    std::nullopt, std::nullopt));
         },
         "A surface has at least one slot."},
        {"shows", [&] { session.insert(untimed); }, "A show's verdict and its time go together."},
    };
    for (const Case &c : cases) {
        const std::int64_t before = countRows(*database, c.table);
        EXPECT_EQ(failureOf(c.insert), c.expected) << c.table;
        EXPECT_EQ(countRows(*database, c.table), before) << c.table;
    }
}

TEST_F(StoredRecords, TheTablesRefuseRowsThatBreakTheirChecks)
{
    const Date ten = at("2026-03-04T10:00:00.000Z");
    const Event warning(ten, EventKind::warning, EventSubjectKind::story, story.id);
    const Stretch working(StretchSubjectKind::story, story.id, StretchKind::working, ten);
    const Input answer = storedInput(InputKind::answer, QUuid::createUuid());
    struct Case {
        const char *table;
        std::function<std::string()> write;
        std::string constraint;
    };
    const Case cases[] = {
        {"events", [&] { return rawInsertFailure(warning, {{"detail", "two\nlines"}}); }, "CHECK"},
        {"events", [&] { return rawInsertFailure(warning, {{"previous_plan", "plan"}}); }, "CHECK"},
        {"events", [&] { return rawInsertFailure(warning, {{"kind", "rePlan"}}); }, "CHECK"},
        {"events", [&] { return rawInsertFailure(warning, {{"conversation_id", sqlUUID(QUuid::createUuid())}}); },
         "FOREIGN KEY"},
        {"stretches", [&] { return rawInsertFailure(working, {{"subject_kind", "queue"}}); }, "CHECK"},
        {"stretches", [&] { return rawInsertFailure(working, {{"ended_at", "2026-03-04T09:00:00.000Z"}}); },
         "CHECK"},
        {"stretches", [&] { return rawInsertFailure(working, {{"cache_write_tokens", -1}}); }, "CHECK"},
        {"conversations", [&] { return rawInsertFailure(conversation, {{"provider", "gpt"}}); }, "CHECK"},
        {"conversations", [&] { return rawInsertFailure(conversation, {{"about_kind", "epic"}}); }, "CHECK"},
        {"inputs", [&] { return rawInsertFailure(answer, {{"about_kind", "item"}}); }, "CHECK"},
        {"inputs", [&] { return rawInsertFailure(answer, {{"holds", sqlUUID(story.id)}}); }, "CHECK"},
        {"inputs", [&] { return rawInsertFailure(answer, {{"minutes", -1}}); }, "CHECK"},
        {"inputs", [&] { return rawInsertFailure(answer, {{"verdict", "answered"}}); }, "CHECK"},
        {"inputs", [&] { return rawInsertFailure(answer, {{"surface_id", sqlUUID(QUuid::createUuid())}}); },
         "FOREIGN KEY"},
        {"questions", [&] { return rawInsertFailure(Question(conversation.id, "Q", std::nullopt,
                                                             QuestionRoute::person, std::nullopt, ten, ten, "A",
                                                             std::nullopt, std::nullopt, std::nullopt)); },
         "CHECK"},
        {"options", [&] { return rawInsertFailure(option, {{"recommended", 2}}); }, "CHECK"},
        {"housekeeping",
         [&] {
             return rawInsertFailure(Finding(FindingKind::setup, "x", "y", "", std::nullopt, FindingStatus::open));
         },
         "CHECK"},
        {"scopes", [&] { return rawInsertFailure(Scope("Other", ScopeKind::app), {{"kind", "App"}}); }, "CHECK"},
        {"tests", [&] { return rawInsertFailure(test, {{"gate", "story"}}); }, "CHECK"},
        {"tests", [&] { return rawInsertFailure(test, {{"status", "approved"}}); }, "CHECK"},
        {"tests", [&] { return rawInsertFailure(test, {{"at_once", 0}}); }, "CHECK"},
        {"tests", [&] { return rawInsertFailure(test, {{"kind", ""}}); }, "CHECK"},
        {"story_tests", [&] { return rawInsertFailure(StoryTest(story.id, test.id, true, {}), {{"selected", 2}}); },
         "CHECK"},
        {"gate_runs", [&] { return rawInsertFailure(run, {{"subject_kind", "epic"}}); }, "CHECK"},
        {"gate_runs", [&] { return rawInsertFailure(run, {{"result", "green"}}); }, "CHECK"},
        {"gate_run_tests",
         [&] { return rawInsertFailure(GateRunTest(run.id, test.id, TestResult::passed, {}, false), {{"reran", 3}}); },
         "CHECK"},
        {"surfaces", [&] { return rawInsertFailure(surface, {{"slots", 0}}); }, "CHECK"},
        {"shows",
         [&] {
             return rawInsertFailure(Show(story.id, std::nullopt, surface.id, conversation.id, "abc", "check",
                                          std::nullopt, ten),
                                     {{"install", "installed"}});
         },
         "CHECK"},
    };
    for (const Case &c : cases) {
        const std::int64_t before = countRows(*database, c.table);
        const std::string failure = c.write();
        EXPECT_EQ(failure.rfind("Record write failed: ", 0), 0u) << c.table << ": " << failure;
        EXPECT_NE(failure.find(c.constraint + " constraint failed"), std::string::npos) << c.table << ": " << failure;
        EXPECT_EQ(countRows(*database, c.table), before) << c.table;
    }
}

TEST_F(StoredRecords, LiveRowsAreUniqueWhereTheTablesSaySo)
{
    const Date ten = at("2026-03-04T10:00:00.000Z");
    const QUuid about = QUuid::createUuid();
    session.insert(Option(OptionAboutKind::show, about, 0, "Left", "", true));
    EXPECT_NE(failureOf([&] { session.insert(Option(OptionAboutKind::show, about, 1, "Right", "", true)); })
                  .find("UNIQUE constraint failed"),
              std::string::npos);
    EXPECT_NE(failureOf([&] { session.insert(Option(OptionAboutKind::show, about, 0, "Up", "", false)); })
                  .find("UNIQUE constraint failed"),
              std::string::npos);

    const Stretch open(StretchSubjectKind::epic, about, StretchKind::idle, ten);
    session.insert(open);
    EXPECT_NE(failureOf([&] { session.insert(Stretch(StretchSubjectKind::epic, about, StretchKind::idle, ten)); })
                  .find("UNIQUE constraint failed"),
              std::string::npos);
    session.insert(Stretch(StretchSubjectKind::epic, about, StretchKind::idle, ten, ten));

    EXPECT_NE(failureOf([&] { session.insert(Scope("App", ScopeKind::feature)); }).find("UNIQUE constraint failed"),
              std::string::npos);
    session.remove<Scope>(scope.id);
    EXPECT_EQ(session.insert(Scope("App", ScopeKind::feature)).name, "App");

    const Finding setup(FindingKind::setup, "No README", "Start is unclear.", "readme", std::nullopt,
                        FindingStatus::open, std::nullopt, SetupPart::readme);
    session.insert(setup);
    EXPECT_NE(failureOf([&] { session.insert(Finding(setup.kind, setup.what, setup.why, setup.where, std::nullopt,
                                                     FindingStatus::proposed, std::nullopt, setup.part)); })
                  .find("UNIQUE constraint failed"),
              std::string::npos);
    session.insert(Finding(setup.kind, setup.what, setup.why, setup.where, std::nullopt, FindingStatus::done, ten,
                           setup.part));
}

} // namespace
} // namespace quorl
