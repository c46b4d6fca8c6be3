#pragma once

#include "platform/desktop/system_activity.h"
#include "platform/watching/inotify_file_watching.h"
#include "real_peers/real_peer_fixture.h"
#include "real_peers/scripted_model_service.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/item.h"
#include "record/types/stage.h"
#include "support/run_task.h"

#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {
class AppModel;
class ApplicationWiring;
} // namespace quorl

namespace quorl::testing {

// git in the folder; its output, the test failing on an exit status.
std::string git(const std::filesystem::path &folder, const QStringList &arguments);

// The scenario of a small project's lifecycle, role by role, which the
// demo plays too.
JSONValue lifecycleScenario();

// The scenario with one more role (JSON text) before the others, so that
// it plays whatever it matches.
JSONValue withRoleFirst(JSONValue scenario, std::string_view role);

// The application as the program wires it, headless, on a small git
// project, with the real bridge and SDK and the real Codex talking to the
// scripted model service. The real clock runs it: the queue and the agents
// go at their own pace, and the tests wait for what a person would see.
class LifecycleEndToEndTest : public RealPeerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a suite adds to the project and the application's environment
    // before the program starts on it.
    virtual void beforeStart() {}
    // As the program starts on the project.
    void start();
    // As the program quits: the shutdown, then what it ended finishes on
    // the next turns of the loop before the model goes.
    void quit();

    std::filesystem::path project() const { return home() / "project"; }
    ProjectStore &store() const;

    template<typename Step>
    auto perform(Step step) const
    {
        return runTask(store().perform(std::move(step)));
    }

    // Whether the subject has a live completion of the stage.
    bool completed(Stage stage, const QUuid &subject) const;
    // Empty when the subject's events hold the kinds in this order (other
    // events may come between); otherwise the events as they are.
    std::string kindsInOrder(const QUuid &subject, const std::vector<EventKind> &kinds) const;
    // Waits for what the record shows; fails naming what was awaited and
    // the scenario's failures, when the service met any.
    bool awaitRecord(const std::string &what, const std::function<bool()> &shown,
                     std::chrono::seconds timeout = std::chrono::seconds(60));
    // The person has the project manager add the project's test, adds an
    // idea, has it planned into one epic of two stories, proves the
    // environments keep apart and starts the build; each step as its page
    // does it. `beforeBuild` is given the planned stories before the build
    // starts.
    void planAndStartBuild(std::optional<Epic> &epic, std::vector<Item> &stories,
                           const std::function<void(const std::vector<Item> &)> &beforeBuild = {});

    class NoActivity final : public SystemActivity {
    public:
        std::unique_ptr<Hold> begin(const std::string &) override { return std::make_unique<Hold>(); }
    };

    JSONValue scenario = lifecycleScenario();
    std::map<std::string, std::string> appEnvironment;
    std::unique_ptr<ScriptedModelService> service;
    NoActivity activity;
    InotifyFileWatching watching;
    std::unique_ptr<ApplicationWiring> wiring;
    AppModel *session = nullptr;

private:
    void makeProject();
};

} // namespace quorl::testing
