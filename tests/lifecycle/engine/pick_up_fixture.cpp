#include "pick_up_fixture.h"

#include "core/files/file_access.h"
#include "git_in_folder.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "record/queries/history_queries.h"
#include "record/setup/environment.h"
#include "record/types/item.h"
#include "support/wait_until.h"

namespace quorl::testing {

namespace fs = std::filesystem;

QCoro::Task<GovernanceListing> ListedLibrary::list(fs::path, GovernanceKind kind)
{
    co_return kind == GovernanceKind::patterns ? patterns : principles;
}

QCoro::Task<GovernanceCovering> ListedLibrary::covering(fs::path, std::vector<std::string>,
                                                       std::vector<std::vector<std::string>> groups)
{
    co_return GovernanceCovering{std::vector<bool>(groups.size(), true), {}};
}

PickUpTest::PickUpTest()
{
    git(project, {"init", "-q", "-b", "main"});
    writeFileAtomically(project / "README.md", "# Shop\n\nA shop that sells loose tea by the gram.\n");
    git(project, {"add", "README.md"});
    git(project, {"commit", "-q", "-m", "First"});
    writeFileAtomically(project / ".env", "SECRET=1\n");
}

std::string PickUpTest::git(const fs::path &folder, const std::vector<std::string> &arguments)
{
    return gitIn(folder, arguments);
}

void PickUpTest::openEngine()
{
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    open();
    engine().setGovernance(library);
}

LifecycleEngine &PickUpTest::engine() const
{
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());
    EXPECT_TRUE(engine);
    return *engine;
}

void PickUpTest::settings(const std::string &json) const
{
    writeFileAtomically(project / ".quorl" / "project.json", json);
}

CreatedEnvironment PickUpTest::create(const std::string &slug, std::optional<std::string> branch)
{
    const ProjectCommands commands = ProjectCommands::load(project);
    std::optional<std::string> base;
    if (branch)
        base = "main";
    return runTask(engine().createEnvironment(slug, branch, base, std::nullopt, commands));
}

std::vector<Environment> PickUpTest::environments()
{
    return runTask(store().list<Environment>());
}

std::vector<Environment> PickUpTest::liveEnvironments()
{
    std::vector<Environment> live = environments();
    std::erase_if(live, [](const Environment &environment) { return !environment.isLive(); });
    return live;
}

std::vector<std::string> PickUpTest::sentTurns(const QUuid &conversation) const
{
    EXPECT_TRUE(waitUntil([&] { return !turns(conversation).empty(); }));
    return turns(conversation);
}

Item PickUpTest::story(const std::string &title, std::optional<QUuid> epic)
{
    Item item = itemRecord(title, Resolution::story);
    item.epicID = epic;
    return runTask(store().insert(std::move(item)));
}

Epic PickUpTest::startedEpic(const std::string &title)
{
    const Item plan = runTask(store().insert(itemRecord("Plan for " + title)));
    Epic epic = epicRecord(title);
    epic.itemID = plan.id;
    epic.signedOffAt = clock.now();
    epic.buildStartedAt = clock.now();
    return runTask(store().insert(std::move(epic)));
}

std::vector<std::string> PickUpTest::warnings(const QUuid &subject)
{
    return eventDetails(subject, EventKind::warning);
}

std::vector<std::string> PickUpTest::eventDetails(const QUuid &subject, EventKind kind)
{
    std::vector<std::string> found;
    for (const Event &event :
         runTask(store().perform([subject](StoreSession &session) { return eventsFor(session, subject); })))
        if (event.kind == kind)
            found.push_back(event.detail.value_or(""));
    return found;
}

void PickUpTest::finishQueue(LifecycleQueue &queue)
{
    EXPECT_TRUE(waitUntil([&] { return !queue.isLooking(); }));
    queue.stop();
}

} // namespace quorl::testing
