#include "housekeeping_fixture.h"

#include "core/files/file_access.h"
#include "git_in_folder.h"
#include "record/queries/stage_completion.h"
#include "record/types/event.h"
#include "record_builders.h"

namespace quorl::testing {

namespace fs = std::filesystem;

void HousekeepingTest::SetUp()
{
    gitProject();
    openProject(false);
}

void HousekeepingTest::gitProject()
{
    gitIn(project, {"init", "-q", "-b", "main"});
    writeFileAtomically(project / "README.md", "# Shop\n\nLoose tea by the gram.\n");
    gitIn(project, {"add", "README.md"});
    gitIn(project, {"commit", "-q", "-m", "First"});
}

Item HousekeepingTest::item(const std::string &title, std::optional<Resolution> resolution,
                            std::optional<QUuid> epic, std::optional<QUuid> plan)
{
    Item made = itemRecord(title, resolution);
    made.epicID = epic;
    made.planItemID = plan;
    return runTask(store().insert(std::move(made)));
}

Epic HousekeepingTest::epic(const std::string &title, std::optional<QUuid> plan)
{
    Epic made = epicRecord(title);
    made.itemID = plan;
    return runTask(store().insert(std::move(made)));
}

void HousekeepingTest::merged(const QUuid &story, bool voided)
{
    StageCompletion completion(Stage::story(StoryStage::merged), story, clock.now(), Party::quorl());
    if (voided)
        completion.voidedAt = clock.now();
    runTask(store().insert(std::move(completion)));
}

void HousekeepingTest::released(const QUuid &epic)
{
    runTask(store().insert(Event(clock.now(), EventKind::released, EventSubjectKind::epic, epic)));
}

Prototype HousekeepingTest::prototype(const QUuid &item, PrototypeMode mode, const fs::path &path)
{
    return runTask(store().insert(Prototype(item, mode, path.string())));
}

std::optional<Prototype> HousekeepingTest::stored(const QUuid &prototype)
{
    return runTask(store().fetch<Prototype>(prototype));
}

void HousekeepingTest::settings(std::optional<std::string> json) const
{
    const fs::path file = project / ".quorl" / "project.json";
    fs::remove(file);
    if (json)
        writeFileAtomically(file, *json);
}

void HousekeepingTest::worktree(const fs::path &folder, const std::string &branch) const
{
    gitIn(project, {"worktree", "add", "-q", "-b", branch, folder.string()});
}

void HousekeepingTest::runSQL(const std::string &sql)
{
    runTask(store().perform([sql](StoreSession &session) { session.database().execute(sql); }));
}

void HousekeepingTest::folderWith(const fs::path &folder, const std::string &file)
{
    writeFileAtomically(folder / file, "work\n");
}

} // namespace quorl::testing
