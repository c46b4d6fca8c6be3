#include "surface_commands_fixture.h"

#include "app/app_log.h"
#include "core/files/file_access.h"
#include "fixture_reads.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "support/wait_until.h"
#include "workspace/workspace_worktrees.h"
#include "workspace/worktree_operations.h"

#include <QCoreApplication>

#include <sstream>

namespace quorl::testing {

namespace fs = std::filesystem;

std::shared_ptr<LifecycleEngine> SurfaceWiring::build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                                      std::shared_ptr<EngineWork> carried)
{
    const fs::path project = worktree_operations::standardized(*model.project());
    return std::make_shared<LifecycleEngine>(std::move(store), project, &model, WorkspaceWorktrees::shared(),
                                             [this] { return freeKB; }, std::move(carried));
}

SurfaceCommandsTest::SurfaceCommandsTest()
    : places(fs::path(temporary.path().toStdString()) / "places"), traceFile(places / "trace.txt")
{
    lifecycle = &surfaces;
    fs::create_directories(places);
}

void SurfaceCommandsTest::openEngine()
{
    open();
    developer = runTask(store().insert(conversationRecord())).id;
}

LifecycleEngine &SurfaceCommandsTest::engine() const
{
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());
    EXPECT_TRUE(engine);
    return *engine;
}

Item SurfaceCommandsTest::story(const std::string &title, const std::optional<std::string> &label)
{
    Item item = runTask(store().insert(itemRecord(title, Resolution::story)));
    if (!label)
        return item;
    const fs::path folder = places / *label;
    fs::create_directories(folder);
    Environment environment = environmentRecord(nextIndex++, folder.string());
    environment.branch = *label;
    environment.ports = "4100-4109";
    environment.inUseByKind = EnvironmentUserKind::item;
    environment.inUseByID = item.id;
    const Environment made = runTask(store().insert(std::move(environment)));
    item.environmentID = made.id;
    return runTask(store().update(std::move(item)));
}

Environment SurfaceCommandsTest::environmentOf(const Item &story)
{
    return *runTask(store().fetch<Environment>(*story.environmentID));
}

Surface SurfaceCommandsTest::surface(const std::string &name, std::int64_t slots, std::optional<std::string> install,
                                     std::optional<std::string> stop)
{
    Surface made(name, SurfaceKind::phone, "device-" + name, slots, std::move(install), std::move(stop), false,
                 std::nullopt, std::nullopt);
    return runTask(store().insert(std::move(made)));
}

Show SurfaceCommandsTest::show(const Item &story, const Surface &surface, Date shownAt)
{
    Show made = showRecord(story.id, surface.id, *developer, "The basket");
    made.commitSHA = "c0ffee" + std::to_string(++shows);
    made.shownAt = shownAt;
    return runTask(store().insert(std::move(made)));
}

std::pair<Show, Show> SurfaceCommandsTest::shownInTurn(const Surface &surface)
{
    const Show a = show(story("Basket", "a"), surface);
    clock.advance(std::chrono::seconds(1));
    const Show b = show(story("Till", "b"), surface);
    engine().surfaceShown(a);
    engine().surfaceShown(b);
    settle();
    return {a, b};
}

Show SurfaceCommandsTest::judged(Show show)
{
    show.verdict = ShowVerdict::approved;
    show.verdictAt = clock.now();
    return runTask(store().update(std::move(show)));
}

Show SurfaceCommandsTest::stored(const QUuid &show)
{
    return *runTask(store().fetch<Show>(show));
}

std::vector<Event> SurfaceCommandsTest::warnings(const QUuid &story)
{
    return eventsOfKind(store(), story, EventKind::warning);
}

std::string SurfaceCommandsTest::traced(const std::string &word) const
{
    return "echo \"" + word + " $QUORL_ENV_BRANCH\" >> '" + traceFile.string() + "'";
}

std::vector<std::string> SurfaceCommandsTest::trace() const
{
    return fileLines(traceFile);
}

void SurfaceCommandsTest::settle()
{
    ASSERT_TRUE(waitUntil([&] { return engine().runningSurfaceTasks() == 0; }));
    QCoreApplication::processEvents();
}

fs::path SurfaceCommandsTest::logs() const
{
    return store().url().parent_path() / "logs" / "surfaces";
}

fs::path SurfaceCommandsTest::logOf(const Surface &surface, const std::string &step, const Show &show) const
{
    return logs() / (titleSlug(surface.name, surface.id) + "-" + step + "-"
                     + storedUUID(show.id).substr(0, 8) + ".log");
}

std::vector<std::string> SurfaceCommandsTest::appLogLines(const std::string &containing) const
{
    std::vector<std::string> lines;
    std::istringstream text(session->log().tail(AppLog::memoryLines));
    for (std::string line; std::getline(text, line);)
        if (line.find(containing) != std::string::npos)
            lines.push_back(line);
    return lines;
}

} // namespace quorl::testing
