#include "gate_fixture.h"

#include "core/files/file_access.h"
#include "git_in_folder.h"
#include "record/queries/history_queries.h"
#include "support/wait_until.h"

namespace quorl::testing {

namespace fs = std::filesystem;

GateFixture::GateFixture()
{
    fs::create_directories(projectRoot);
    fs::create_directories(scratch);
    git(projectRoot, {"init", "-q", "-b", "main"});
    commit("README.md", "# Shop\n");
}

void GateFixture::TearDown()
{
    EXPECT_TRUE(waitUntil([&] { return engine->runningGateTasks() == 0 && engine->runningSurfaceTasks() == 0; }));
}

std::string GateFixture::git(const fs::path &folder, const std::vector<std::string> &arguments)
{
    return gitIn(folder, arguments);
}

std::string GateFixture::commit(const std::string &file, const std::string &content)
{
    writeFileAtomically(projectRoot / file, content);
    git(projectRoot, {"add", file});
    git(projectRoot, {"commit", "-q", "-m", "Change " + file});
    return head();
}

ProjectTest GateFixture::approvedTest(const std::string &name, const std::string &command,
                                      std::optional<std::int64_t> atOnce, std::optional<std::string> cwd)
{
    ProjectTest test = testRecord(name);
    test.command = command;
    test.atOnce = atOnce;
    test.cwd = std::move(cwd);
    return add(std::move(test));
}

GatePlan GateFixture::storyPlan(const QUuid &story, std::vector<ProjectTest> tests) const
{
    GatePlan plan;
    plan.tests = std::move(tests);
    plan.checkout = projectRoot;
    plan.measured = GatePlan::Measured{StretchSubjectKind::story, story};
    plan.warned = GatePlan::Warned{EventSubjectKind::story, story};
    return plan;
}

GateRun GateFixture::recordedRun(GateKind kind, const QUuid &subject, const std::string &commit)
{
    return runTask(store->transaction([=](StoreSession &session) {
        return quorl::startGate(session, kind, subject, commit, GateRequester::developer);
    }));
}

GateOutcome GateFixture::execute(const GatePlan &plan, const GateRun &run, CancellationToken cancel)
{
    return runTask(engine->execute(plan, run, std::move(cancel)));
}

std::vector<std::string> GateFixture::warningsOn(const QUuid &subject)
{
    std::vector<std::string> details;
    for (const Event &event : runTask(store->perform([subject](StoreSession &session) {
             return eventsFor(session, subject);
         })))
        if (event.kind == EventKind::warning)
            details.push_back(event.detail.value_or(""));
    return details;
}

std::string GateFixture::read(const fs::path &file)
{
    return readWholeFile(file);
}

} // namespace quorl::testing
