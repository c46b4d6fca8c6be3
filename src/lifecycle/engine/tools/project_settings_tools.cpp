#include "lifecycle/engine/tools/project_settings_tools.h"

#include "app/model/app_model.h"
#include "app/recent_projects.h"
#include "app/setup_checks_run.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "project/ordered_json.h"
#include "project/project_profile.h"
#include "project/project_queue_settings.h"
#include "project/setup_checks.h"
#include "record/operations/setup_finding_operations.h"
#include "record/project_store.h"
#include "record/setup/finding.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/worktree_operations.h"

#include <QDir>

namespace quorl {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view settingsTool = "set_project_settings";

std::string asciiLowered(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> unlessBlankText(const std::string &text)
{
    if (trimmedOfWhitespaceAndLineBreaks(text).empty())
        return std::nullopt;
    return text;
}

// Worktrees are made inside this folder and later burnt and removed there,
// so a folder that holds the home folder, the project or the whole disk
// would put them at risk. It is judged as the worktree runner resolves it:
// relative to the project, "~" taken literally.
void refuseUnsafeWorktreeDirectory(const fs::path &project, const std::string &directory)
{
    if (directory.empty())
        return;
    const std::string root = worktree_operations::standardized(project);
    const std::string resolved = worktree_operations::standardized(fs::path(root) / directory);
    const std::string home = worktree_operations::standardized(QDir::homePath().toStdString());
    const bool holdsProject = resolved == "/" || root == resolved || root.starts_with(resolved + "/");
    if (!holdsProject && resolved != home)
        return;
    throw QuorlError("set_project_settings: worktree_directory \u2018" + directory + "\u2019 resolves to " + resolved
                     + ", which holds the project, the home folder or the whole disk; give a folder of its own "
                       "beside the project, such as ../"
                     + fs::path(root).filename().string() + "-worktrees.");
}

// What the tool changed in the settings file: the keys given, and whether
// the project's name or colour changed. Reads and writes the file, so it
// runs off the main thread.
struct SettingsToolWrite {
    std::vector<std::string> changed;
    bool identityChanged = false;
};

SettingsToolWrite writeSettingsOfTool(const fs::path &project, const ToolArguments &arguments)
{
    const OrderedJSON document = ProjectQueueSettings::document(project);
    const ProjectProfile previous = ProjectProfile::fromDocument(document);
    ProjectProfile profile = previous;
    SettingsToolWrite written;
    std::vector<std::string> &changed = written.changed;
    const auto given = [&changed](const char *key) { changed.emplace_back(key); };

    if (const std::optional<std::string> name = arguments.optionalText("name")) {
        profile.name = unlessBlankText(*name);
        given("name");
    }
    if (const std::optional<std::string> colour = arguments.optionalText("colour")) {
        const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(*colour);
        if (trimmed.empty() || asciiLowered(trimmed) == "none") {
            profile.colour.reset();
        } else {
            profile.colour = RecentProject::color(trimmed);
            if (!profile.colour)
                throw QuorlError("set_project_settings: colour \u2018" + *colour
                                 + "\u2019 is not a hex colour like #2563eb.");
        }
        given("colour");
    }
    if (std::optional<std::vector<std::string>> conventions = arguments.optionalStrings("conventions")) {
        profile.conventions = std::move(*conventions);
        given("conventions");
    }

    const ProjectQueueSettings previousSettings = ProjectQueueSettings::fromDocument(document);
    ProjectQueueSettings settings = previousSettings;
    const std::pair<const char *, std::optional<std::string> ProjectQueueSettings::*> texts[] = {
        {"worktree_directory", &ProjectQueueSettings::worktreeDirectory},
        {"setup_command", &ProjectQueueSettings::setupCommand},
        {"stop_command", &ProjectQueueSettings::stopCommand},
    };
    for (const auto &[key, field] : texts) {
        if (const std::optional<std::string> text = arguments.optionalText(key)) {
            settings.*field = trimmedOfWhitespaceAndLineBreaks(*text);
            given(key);
        }
    }
    if (const std::optional<std::string> tonight = arguments.optionalText("tonight_at")) {
        settings.tonightAt = unlessBlankText(trimmedOfWhitespaceAndLineBreaks(*tonight));
        given("tonight_at");
    }
    if (settings.tonightAt && !ProjectQueueSettings::clock(*settings.tonightAt))
        throw QuorlError("set_project_settings: tonight_at must be a time like 22:00, not \u2018" + *settings.tonightAt
                         + "\u2019.");
    if (const std::optional<std::int64_t> floor = arguments.optionalWhole("disk_floor_gb")) {
        settings.diskFloorGB = *floor;
        given("disk_floor_gb");
    } else if (changed.empty()) {
        throw QuorlError(std::string(settingsTool) + " needs at least one setting to change.");
    }
    profile.validate();
    if (settings.worktreeDirectory != previousSettings.worktreeDirectory && settings.worktreeDirectory)
        refuseUnsafeWorktreeDirectory(project, *settings.worktreeDirectory);

    // An unchanged value compares equal to what was read, so its key is left
    // exactly as the file has it. One edit writes both, so that a refused
    // write leaves none of the call's changes behind.
    if (profile != previous || settings != previousSettings)
        ProjectQueueSettings::edit(project, [&](OrderedJSON &edited) {
            profile.applyTo(edited, previous);
            settings.applyTo(edited, previousSettings);
        });
    written.identityChanged = profile.name != previous.name || profile.colour != previous.colour;
    return written;
}

// A part the engine has no means to check (the patterns without a
// governance library) counts as set: it is neither refused nor given a
// made-up reason.
QCoro::Task<std::optional<std::string>> gapIfCheckable(SetupPart part, std::shared_ptr<ProjectStore> store,
                                                       QCoro::Task<SetupChecks::Context> building)
{
    SetupChecks::Context context = co_await std::move(building);
    if (!SetupChecks::canCheck(part, context))
        co_return std::nullopt;
    auto checking = SetupChecks::gap(part, std::move(store), std::move(context));
    co_return co_await std::move(checking);
}

// The setup checks run again for the settings tools, which answer with
// the parts still to do.
QCoro::Task<std::vector<Finding>> setupChanged(std::shared_ptr<LifecycleEngine> engine)
{
    const EngineRecord store = engine->store();
    const QPointer<AppModel> model = engine->model();
    if (model && model->record() == store) {
        // Named before it is awaited: g++ 12 destroys the temporaries of a
        // co_await expression twice.
        QCoro::Task<void> refreshing = model->refreshProjectSetup({});
        co_await std::move(refreshing);
        engine->stretches().reloadSoon();
        auto reading = store->perform([](StoreSession &session) { return setupFindings(session); });
        co_return co_await std::move(reading);
    }
    auto running = engine->runSetupChecks({});
    std::vector<Finding> findings = co_await std::move(running);
    engine->stretches().reloadSoon();
    co_return findings;
}

ToolValue setupList(const std::vector<Finding> &findings)
{
    ToolValue::List lines;
    for (const Finding &finding : findings)
        lines.push_back(ToolValue::text((finding.part ? std::string(rawValue(*finding.part)) : finding.what) + ": "
                                        + finding.why));
    return ToolValue::list(std::move(lines));
}

} // namespace

QCoro::Task<void> LifecycleEngine::dismissSetup(SetupPart part)
{
    const EngineRecord store = m_store;
    auto checking = gapIfCheckable(part, store, setupChecksContext(nullptr, m_project, store, m_governance));
    const std::optional<std::string> gap = co_await std::move(checking);
    auto finding = store->perform(
        [part](StoreSession &session) { return setupFinding(session, part, std::nullopt); });
    const std::optional<Finding> open = co_await std::move(finding);
    const std::string why = open ? open->why : gap ? *gap : std::string("None for this project");
    auto dismissing = store->perform([part, why](StoreSession &session) { return quorl::dismissSetup(session, part, why); });
    co_await std::move(dismissing);
    auto rerun = runSetupChecks({});
    co_await std::move(rerun);
    m_stretches->reloadSoon();
}

QCoro::Task<JSONValue> setProjectSettings(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                          ToolArguments arguments)
{
    (void)caller;
    const fs::path project = engine->project();
    auto written = std::make_shared<SettingsToolWrite>();
    auto writing = runInBackground([project, arguments = std::move(arguments), written] {
        *written = writeSettingsOfTool(project, arguments);
    });
    co_await std::move(writing);
    if (written->identityChanged && engine->model())
        engine->model()->rememberProject(project);

    auto rechecking = setupChanged(engine);
    const std::vector<Finding> findings = co_await std::move(rechecking);
    ToolValue::List keys;
    for (std::string &key : written->changed)
        keys.push_back(ToolValue::text(std::move(key)));
    co_return ToolResult({{"changed", ToolValue::list(std::move(keys))}, {"to_set_up", setupList(findings)}});
}

QCoro::Task<JSONValue> resolveSetup(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments)
{
    (void)caller;
    const SetupPart part = arguments.choice<SetupPart>("part");
    const bool none = arguments.optionalFlag("none").value_or(false);
    const EngineRecord store = engine->store();
    if (none) {
        auto dismissing = engine->dismissSetup(part);
        co_await std::move(dismissing);
        auto rechecking = setupChanged(engine);
        const std::vector<Finding> findings = co_await std::move(rechecking);
        co_return ToolResult({{"part", ToolValue::text(std::string(rawValue(part)))},
                              {"status", ToolValue::text("none")},
                              {"to_set_up", setupList(findings)}});
    }
    auto rechecking = setupChanged(engine);
    const std::vector<Finding> findings = co_await std::move(rechecking);
    auto checking = gapIfCheckable(part, store,
                                   setupChecksContext(engine->model(), engine->project(), store, engine->governance()));
    const std::optional<std::string> gap = co_await std::move(checking);
    if (gap)
        throw QuorlError("resolve_setup: " + std::string(quorl::title(part)) + " is not set yet: " + *gap
                         + ". Set it, or resolve it with none true if the project has none.");
    co_return ToolResult({{"part", ToolValue::text(std::string(rawValue(part)))},
                          {"status", ToolValue::text("set")},
                          {"to_set_up", setupList(findings)}});
}

} // namespace quorl
