#include "conversation_tools_fixture.h"
#include "core/files/file_access.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/pages/environments_window_model.h"
#include "record/setup/environment.h"
#include "record_builders.h"
#include "support/git_setup.h"
#include "support/wait_until.h"
#include "workspace/workspace_git.h"

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class EnvironmentsWindowModelTest : public ConversationToolsTest {
protected:
    void settings(const std::string &json) const
    {
        writeFileAtomically(project / ".quorl" / "project.json", json);
    }
    std::string settingsFile() const { return readWholeFile(project / ".quorl" / "project.json"); }
    // The project in git with one commit, its environments set up by a
    // command that succeeds.
    void settingUp() const
    {
        for (const std::vector<std::string> &arguments :
             std::vector<std::vector<std::string>>{{"init", "-q", "-b", "main"},
                                                   {"-c", "user.name=Ada", "-c", "user.email=ada@example.com",
                                                    "commit", "-q", "--allow-empty", "-m", "First"}})
            WorkspaceGit::run(project, arguments, false, std::chrono::seconds(60));
        settings(R"({"quorl": {"setupCommand": "true", "portBase": 3000, "portStride": 10}})");
    }
    std::unique_ptr<EnvironmentsWindowModel> window()
    {
        open();
        ProjectManagerAction ask;
        ask.run = [this](const std::optional<std::string> &request) { asked.push_back(request.value_or("")); };
        return std::make_unique<EnvironmentsWindowModel>(*session, clock, hub, ask);
    }
    // An up environment whose folder holds one file of `kb` kilobytes in
    // the sub-folder.
    Environment measured(std::int64_t index, const std::string &folder, std::int64_t kb)
    {
        const fs::path path = fs::path(temporary.path().toStdString()) / ("env-" + std::to_string(index));
        fs::create_directories(path / folder);
        std::ofstream(path / folder / "data") << std::string(std::size_t(kb * 1024), 'x');
        return runTask(store().insert(environmentRecord(index, path.string())));
    }

    std::vector<std::string> asked;
};

TEST_F(EnvironmentsWindowModelTest, SaveWritesOnlyTheTwoCommandsIntoTheFileAsItIsNow)
{
    settings(R"({"name": "Shop", "quorl": {"setupCommand": "old-up", "diskFloorGB": 20}})");
    auto model = window();
    runTask(model->edit());
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->setupCommand, "old-up");

    // Another writer changes a key after Edit.
    settings(R"({"name": "Tea shop", "quorl": {"setupCommand": "old-up", "diskFloorGB": 30}})");
    ProjectQueueSettings typed = *model->editing();
    typed.setupCommand = "scripts/env-up.sh $QUORL_ENV_INDEX";
    typed.stopCommand = "scripts/env-down.sh";
    model->setEditing(typed);
    runTask(model->save());
    EXPECT_EQ(model->editing(), std::nullopt);
    EXPECT_EQ(model->error(), std::nullopt);
    const ProjectQueueSettings saved = ProjectQueueSettings::load(project);
    EXPECT_EQ(saved.diskFloorGB, 30) << settingsFile();
    EXPECT_EQ(saved.setupCommand, "scripts/env-up.sh $QUORL_ENV_INDEX");
    EXPECT_EQ(saved.stopCommand, "scripts/env-down.sh");
    EXPECT_NE(settingsFile().find("\"Tea shop\""), std::string::npos) << settingsFile();

    // An empty field removes its command; a file that no longer parses keeps
    // the editor open with what was typed.
    runTask(model->edit());
    typed = *model->editing();
    typed.stopCommand = "";
    model->setEditing(typed);
    EXPECT_EQ(model->editing()->stopCommand, std::nullopt);
    settings("{ not json");
    runTask(model->save());
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->setupCommand, "scripts/env-up.sh $QUORL_ENV_INDEX");
    EXPECT_TRUE(model->error()) << "the failure is shown";
    model->cancel();
    EXPECT_EQ(model->editing(), std::nullopt);
    EXPECT_EQ(settingsFile(), "{ not json");
}

TEST_F(EnvironmentsWindowModelTest, MeasureWritesChangedSizesAndBreaksDownTheFirstOfTheLargest)
{
    auto model = window();
    const Environment one = measured(1, "alpha", 64);
    const Environment two = measured(2, "beta", 64);
    Environment gone = environmentRecord(3, (project.parent_path() / "no-such-folder").string());
    gone = runTask(store().insert(gone));
    runTask(model->measure());
    const auto first = runTask(store().fetch<Environment>(one.id));
    const auto second = runTask(store().fetch<Environment>(two.id));
    ASSERT_TRUE(first && first->diskKB && second && second->diskKB);
    EXPECT_EQ(*first->diskKB, *second->diskKB);
    EXPECT_GE(*first->diskKB, 64);
    EXPECT_EQ(runTask(store().fetch<Environment>(gone.id))->diskKB, std::nullopt);
    ASSERT_TRUE(model->disk());
    ASSERT_FALSE(model->disk()->parts.empty());
    EXPECT_EQ(model->disk()->parts[0].name, "alpha") << "the lower index wins a tie";
    EXPECT_FALSE(model->measuring());

    clock.advance(std::chrono::minutes(1));
    runTask(model->measure());
    EXPECT_EQ(runTask(store().fetch<Environment>(one.id))->updatedAt, first->updatedAt)
        << "an unchanged size is not written again";
}

// The window and its model go while a read, a measurement, a proof or a
// save still waits: each ends without reaching the model, as the
// sanitizers would tell, and what it wrote is written.
TEST_F(EnvironmentsWindowModelTest, AModelGoneWhileItWaitsIsLeftAloneWhenTheWaitEnds)
{
    settings(R"({"name": "Shop", "quorl": {"setupCommand": "old-up"}})");
    std::unique_ptr<EnvironmentsWindowModel> model = window();
    measured(1, "alpha", 16);
    const std::vector<std::pair<const char *, std::function<QCoro::Task<void>(EnvironmentsWindowModel &)>>> waits{
        {"reload", [](EnvironmentsWindowModel &model) { return model.reload(); }},
        {"measure", [](EnvironmentsWindowModel &model) { return model.measure(); }},
        {"prove", [](EnvironmentsWindowModel &model) { return model.prove(); }},
        {"edit", [](EnvironmentsWindowModel &model) { return model.edit(); }},
        {"save",
         [](EnvironmentsWindowModel &model) {
             ProjectQueueSettings typed;
             typed.setupCommand = "new-up";
             model.setEditing(typed);
             return model.save();
         }},
    };
    for (const auto &[name, start] : waits) {
        SCOPED_TRACE(name);
        model = std::make_unique<EnvironmentsWindowModel>(*session, clock, hub, ProjectManagerAction());
        QCoro::Task<void> waiting = start(*model);
        model.reset();
        runTask(std::move(waiting));
    }
    EXPECT_EQ(ProjectQueueSettings::load(project).setupCommand, "new-up");
}

TEST_F(EnvironmentsWindowModelTest, OneProofRunsAtATimeAndAFailedOneSaysWhy)
{
    // The project is no git repository, so the first environment cannot
    // be made and the proof fails.
    auto model = window();
    QCoro::Task<void> first = model->prove();
    EXPECT_TRUE(model->proving());
    runTask(model->prove());
    EXPECT_TRUE(model->proving()) << "a second press while proving does nothing";
    runTask(std::move(first));
    EXPECT_FALSE(model->proving());
    ASSERT_TRUE(model->error());
    EXPECT_TRUE(model->error()->starts_with("Isolation could not be proven: ")) << *model->error();
    EXPECT_EQ(asked.size(), 0u);
}

TEST_F(EnvironmentsWindowModelTest, ReloadsWhenShownFiveSecondsAfterAReloadAndOnARecordChange)
{
    auto model = window();
    model->shown();
    ASSERT_TRUE(waitUntil([&] { return model->loader().value().has_value(); }));
    const std::int64_t started = model->loader().generation();
    EXPECT_GE(started, 1);
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return model->loader().generation() > started; }));
    const std::int64_t later = model->loader().generation();
    runTask(store().insert(environmentRecord(1, (project.parent_path() / "env-1").string())));
    ASSERT_TRUE(waitUntil([&] { return model->loader().value() && model->loader().value()->count == 1; }));
    EXPECT_GT(model->loader().generation(), later);
    model->hidden();
    // Reloads and the measuring started meanwhile end before the model goes.
    EXPECT_TRUE(waitUntil([&] { return !model->reloading() && !model->measuring(); }));
}

// Git lists the repository's main working tree first, in whichever of its
// worktrees it is asked; a project opened in a linked one is on its own branch.
TEST_F(EnvironmentsWindowModelTest, TheCheckoutRowOfAProjectInALinkedWorktreeNamesItsOwnBranch)
{
    const fs::path main = project.parent_path() / "shop-main";
    fs::create_directories(main);
    setUpGit(main, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(main / "README.md", "# Shop\n");
    setUpGit(main, {QStringLiteral("add"), QStringLiteral(".")});
    setUpGit(main, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("First")});
    // Git makes the worktree's folder itself; what the project held moves in.
    const fs::path held = project.parent_path() / "shop-held";
    fs::rename(project, held);
    setUpGit(main, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"),
             QStringLiteral("feature"), QString::fromStdString(project.string())});
    for (const fs::directory_entry &entry : fs::directory_iterator(held))
        fs::rename(entry.path(), project / entry.path().filename());

    auto model = window();
    runTask(model->reload());
    ASSERT_TRUE(model->loader().value().has_value());
    ASSERT_FALSE(model->loader().value()->rows.empty());
    EXPECT_EQ(model->loader().value()->rows[0].inUseBy, "Project checkout \u00B7 feature");
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

TEST_F(EnvironmentsWindowModelTest, ACleanProofAsksTheProjectManagerOnceAndAFailedOneListsWhy)
{
    settingUp();
    auto model = window();
    // No listener in an empty socket table, whatever this machine runs.
    const fs::path proc = fs::path(temporary.path().toStdString()) / "proc";
    fs::create_directories(proc / "net");
    writeFileAtomically(proc / "net" / "tcp", "  sl  local_address rem_address   st\n");
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());
    ASSERT_TRUE(engine);
    engine->setProcRoot(proc);

    runTask(model->prove());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(asked, std::vector<std::string>{EnvironmentsSnapshot::proveRequest});
    ASSERT_TRUE(model->loader().value()) << "the proof reloads the window";
    EXPECT_TRUE(model->loader().value()->provenAt);

    settings(R"({"quorl": {"portBase": 3000, "portStride": 10}})");
    runTask(model->prove());
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(model->error(), "Isolation not proven: no setup command: nothing makes an environment its own (set it "
                              "in the Environments window)");
}

// The project closes, or its engine is replaced, while the proof waits:
// the proof ends in an engine that is still there, with the closed
// record's sentence or its own result, and reads no freed memory.
TEST_F(EnvironmentsWindowModelTest, AProofWhoseRecordClosesWhileItWaitsEndsWithTheClosedSentence)
{
    settingUp();
    auto model = window();
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "the engine replaced" : "the record closed");
        QCoro::Task<void> proving = model->prove();
        const std::shared_ptr<ProjectStore> kept = session->record();
        session->setRecord(replaced ? kept : nullptr);
        runTask(std::move(proving));
        EXPECT_FALSE(model->proving());
        const std::string error = model->error().value_or("");
        EXPECT_TRUE(error.empty() || error.starts_with("Isolation not proven: ")
                    || error == "Isolation could not be proven: Quorl closed this project's record before the call "
                                "was answered.")
            << error;
        session->setRecord(kept);
    }
}

} // namespace
} // namespace quorl::testing
