#include "work_record_fixture.h"

#include "store_work_reads.h"

#include "record/database/sqlite_database.h"
#include "record/operations/stage_completion_operations.h"
#include "record/row.h"
#include "record/types/story_test.h"

#include <gtest/gtest.h>

namespace quorl::testing {

std::vector<LoadedStoryFields> loadedFields(const std::vector<Item> &stories)
{
    std::vector<LoadedStoryFields> fields;
    for (const Item &story : stories)
        fields.emplace_back(story.id, story.createdAt, story.title, story.body, story.priority, story.rank,
                            story.resolution, story.focus, story.epicID, story.phaseID, story.planOrder,
                            story.developerConversationID, story.readyTonight);
    return fields;
}

std::string WorkRecordTest::recordFile(StoreSession &session)
{
    for (const Row &row : session.database().query("PRAGMA database_list", {}, "database_list"))
        if (row.text("name") == "main")
            return row.text("file");
    return {};
}

Epic WorkRecordTest::addEpic(const std::string &title)
{
    return add(Epic(std::nullopt, title, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false));
}

Epic WorkRecordTest::addStartedEpic(const std::string &title, bool pickedUp)
{
    Epic epic = addEpic(title);
    epic.signedOffAt = clock.now();
    epic.buildStartedAt = clock.now();
    if (pickedUp)
        epic.pickedUpAt = clock.now();
    return change(epic);
}

Phase WorkRecordTest::addPhase(const QUuid &epic, std::int64_t position, const std::string &name)
{
    return add(Phase(epic, position, name, "it works"));
}

Item WorkRecordTest::addStory(const std::string &title, std::optional<QUuid> epic, std::optional<QUuid> phase)
{
    return add(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                    Resolution::story, clock.now(), std::nullopt, epic, phase, std::nullopt, std::nullopt,
                    std::nullopt, false, PrototypeWish::optional));
}

Subtask WorkRecordTest::addSubtask(const QUuid &story, std::int64_t position, const std::string &what)
{
    return add(Subtask(story, position, what, std::nullopt, "it works", "its colour", false));
}

Surface WorkRecordTest::addSurface(const std::string &name)
{
    return add(Surface(name, SurfaceKind::browser, "http://localhost:5173", 1, std::nullopt, std::nullopt, false,
                       std::nullopt, std::nullopt));
}

RoleConversation WorkRecordTest::addConversation(ConversationRole role, std::optional<QUuid> about,
                                                 std::optional<Date> closedAt)
{
    return add(RoleConversation(role, about ? std::optional(ConversationAboutKind::epic) : std::nullopt, about,
                                Provider::claude, std::nullopt, clock.now(), closedAt));
}

Show WorkRecordTest::addShow(const QUuid &story, std::optional<QUuid> subtask, const std::string &commit,
                             std::optional<ShowVerdict> verdict)
{
    const Surface surface = addSurface("Browser");
    const RoleConversation developer = addConversation(ConversationRole::developer, std::nullopt);
    const std::optional<Date> verdictAt = verdict ? std::optional(clock.now()) : std::nullopt;
    return add(Show(story, subtask, surface.id, developer.id, commit, "the page", std::nullopt, clock.now(), verdict,
                    verdictAt));
}

Input WorkRecordTest::addInput(InputKind kind, const QUuid &about, std::optional<QUuid> holdsUp,
                               std::optional<QUuid> surface, std::optional<QUuid> holds)
{
    return add(Input(kind, about, surface, holdsUp, clock.now(), Party::quorl(), std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, holds, std::nullopt));
}

Stretch WorkRecordTest::addStretch(const QUuid &subject, StretchKind kind, Date startedAt, std::optional<Date> endedAt)
{
    return add(Stretch(StretchSubjectKind::conversation, subject, kind, startedAt, endedAt));
}

ProjectTest WorkRecordTest::addSelectedTest(const QUuid &story, const std::string &name,
                                            std::optional<std::int64_t> expectedMs)
{
    const ProjectTest test = add(ProjectTest(name, "unit", "make test", "it works", TestStatus::approved, expectedMs,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    add(StoryTest(story, test.id, true, std::nullopt));
    return test;
}

Finding WorkRecordTest::addFinding(const std::string &what, std::optional<SetupPart> part)
{
    return add(Finding(part ? FindingKind::setup : FindingKind::cleanup, what, "why", "where", std::nullopt,
                       FindingStatus::proposed, std::nullopt, part));
}

void WorkRecordTest::complete(const Stage &stage, const QUuid &subject)
{
    perform([=](StoreSession &session) { quorl::complete(session, stage, subject, Party::quorl()); });
}

void WorkRecordTest::voidCompletion(const Stage &stage, const QUuid &subject)
{
    perform([=](StoreSession &session) { voidIfLive(session, stage, subject); });
}

void WorkRecordTest::release(const QUuid &epic)
{
    add(Event(clock.now(), EventKind::released, EventSubjectKind::epic, epic));
}

void WorkRecordTest::passPhase(const QUuid &phase)
{
    add(GateRun(GateKind::phase, phase, "abc1234", GateRequester::quorl, clock.now(), clock.now(), GateResult::green));
}

void WorkRecordTest::atPhases(const QUuid &epic)
{
    complete(Stage::epic(EpicStage::proposal), epic);
    complete(Stage::epic(EpicStage::queued), epic);
}

void WorkRecordTest::removeFinding(const QUuid &finding)
{
    runTask(store->remove<Finding>(finding));
}

Item WorkRecordTest::pickUp(Item story)
{
    story.developerConversationID = addConversation(ConversationRole::developer, std::nullopt).id;
    return change(story);
}

WorkSnapshot WorkRecordTest::load(std::optional<std::string> tonightAt)
{
    WorkSnapshot snapshot = runTask(WorkSnapshot::load(store, clock.now(), tonightAt, log));
    // The load reads each table once; one store operation a time must
    // give the very same snapshot.
    auto read = store->perform([&](StoreSession &session) {
        std::vector<std::string> missing;
        return buildWorkSnapshot(*storeWorkReads(session), snapshot.now, tonightAt, missing);
    });
    const WorkSnapshot reference = runTask(std::move(read));
    EXPECT_TRUE(snapshot == reference) << "the gathered reads differ from the store's operations";
    return snapshot;
}

const EpicEntry &WorkRecordTest::epicIn(const WorkSnapshot &snapshot, const QUuid &id)
{
    const EpicEntry *entry = snapshot.epic(id);
    if (!entry)
        throw std::runtime_error("no epic entry");
    return *entry;
}

const StoryEntry &WorkRecordTest::storyIn(const WorkSnapshot &snapshot, const QUuid &id)
{
    const StoryEntry *entry = snapshot.story(id);
    if (!entry)
        throw std::runtime_error("no story entry");
    return *entry;
}

} // namespace quorl::testing
