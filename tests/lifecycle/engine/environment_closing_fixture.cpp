#include "environment_closing_fixture.h"

#include "app/model/app_shared.h"
#include "fixture_reads.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "record/setup/environment.h"
#include "record/types/item.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

namespace quorl::testing {

namespace fs = std::filesystem;

EnvironmentClosingTest::EnvironmentClosingTest()
    : places(fs::path(temporary.path().toStdString()) / "places"), traceFile(places / "trace.txt")
{
    fs::create_directories(places);
}

EnvironmentClosingTest::~EnvironmentClosingTest()
{
    for (const auto &terminal : terminals) {
        terminal->stop();
        waitUntil([&] { return !terminal->running(); });
    }
}

Environment EnvironmentClosingTest::storyEnvironment(const std::string &title, std::optional<QUuid> owner)
{
    Item item = owner ? *runTask(store().fetch<Item>(*owner)) : story(title);
    const std::string slug = titleSlug(title, QUuid::createUuid());
    Environment made = create(slug, "story/" + slug).environment;
    made.inUseByKind = EnvironmentUserKind::item;
    made.inUseByID = item.id;
    made = runTask(store().update(made));
    item.environmentID = made.id;
    runTask(store().update(std::move(item)));
    return made;
}

EnvironmentClosure EnvironmentClosingTest::close(const Environment &environment, bool quiet, const std::string &why)
{
    return runTask(engine().closeEnvironment(environment, why, quiet));
}

Environment EnvironmentClosingTest::stored(const Environment &environment)
{
    return *runTask(store().fetch<Environment>(environment.id));
}

std::vector<Finding> EnvironmentClosingTest::findings()
{
    std::vector<Finding> found = runTask(store().list<Finding>());
    std::erase_if(found, [](const Finding &finding) { return finding.kind != FindingKind::cleanup; });
    return found;
}

std::vector<Event> EnvironmentClosingTest::events(const QUuid &subject, EventKind kind)
{
    return eventsOfKind(store(), subject, kind);
}

std::string EnvironmentClosingTest::traced(const std::string &word) const
{
    return "echo " + word + " >> '" + traceFile.string() + "'";
}

std::vector<std::string> EnvironmentClosingTest::trace() const
{
    return fileLines(traceFile);
}

fs::path EnvironmentClosingTest::stopLog(const Environment &environment) const
{
    return store().url().parent_path() / "logs"
           / ("stop-" + std::to_string(environment.index) + "-" + fs::path(environment.path).filename().string()
              + ".log");
}

void EnvironmentClosingTest::runningTerminal(const fs::path &folder, const std::string &title)
{
    const TerminalSession::Environment shell{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"},
                                             {"TERM", "dumb"}};
    auto terminal = std::make_shared<TerminalSession>(folder, shell, std::nullopt);
    terminal->setTitle(title);
    terminals.push_back(terminal);
    auto sessions = session->shared().codeRunSessions();
    sessions.push_back(terminal);
    session->shared().setCodeRunSessions(std::move(sessions));
}

} // namespace quorl::testing
