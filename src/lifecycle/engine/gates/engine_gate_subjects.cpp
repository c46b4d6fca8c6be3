#include "lifecycle/engine/gates/engine_gate_subjects.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/gates/gate_subject.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/project_store.h"
#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {
namespace {

std::optional<QUuid> ownStory(const LifecycleCaller &caller)
{
    if (caller.about
        && (caller.about->kind == ConversationAboutKind::story || caller.about->kind == ConversationAboutKind::item))
        return caller.about->id;
    return std::nullopt;
}

} // namespace

QCoro::Task<GateSubject> gateSubject(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments)
{
    const RecordLookups lookups = engine->lookups();
    const std::string &tool = arguments.tool();
    const GateKind kind = arguments.choice<GateKind>("kind");
    if (kind == GateKind::release) {
        const QUuid own = releaseID(caller, tool);
        if (!arguments.optionalText("subject"))
            co_return GateSubject{kind, own};
        auto resolving = lookups.resolveID<Release>(arguments.text("subject"), tool, arguments.name("subject"));
        if (co_await std::move(resolving) != own)
            throw QuorlError(tool + ": a release agent runs its own release's gate.");
        co_return GateSubject{kind, own};
    }
    if (kind == GateKind::test)
        throw QuorlError(tool + " is for a story, phase or epic gate; Run now on a single test is the person\u2019s, "
                                "from Tests.");
    if (caller.role == ConversationRole::releaseAgent)
        throw QuorlError(tool + ": a release agent runs its release's gate only (kind release).");

    const std::string text = arguments.text("subject");
    const std::string field = arguments.name("subject");
    std::optional<QUuid> subject;
    if (kind == GateKind::story) {
        auto resolving = lookups.resolveID<Item>(text, tool, field, "story", [](const Item &item) {
            return item.isStory();
        });
        subject = co_await std::move(resolving);
    } else if (kind == GateKind::phase) {
        auto resolving = lookups.resolveID<Phase>(text, tool, field);
        subject = co_await std::move(resolving);
    } else {
        auto resolving = lookups.resolveID<Epic>(text, tool, field);
        subject = co_await std::move(resolving);
    }

    if (caller.role == ConversationRole::coordinator) {
        auto owning = epicID(engine, caller, tool);
        const QUuid own = co_await std::move(owning);
        std::optional<QUuid> epic = subject;
        if (kind == GateKind::story) {
            auto requiring = lookups.require<Item>(*subject);
            const Item story = co_await std::move(requiring);
            epic = story.epicID;
        } else if (kind == GateKind::phase) {
            auto requiring = lookups.require<Phase>(*subject);
            const Phase phase = co_await std::move(requiring);
            epic = phase.epicID;
        }
        if (epic != own)
            throw QuorlError(tool + ": a coordinator runs the gates of its own epic.");
        co_return GateSubject{kind, *subject};
    }

    // A developer gates, and so cancels, only the work it builds: its own
    // story and that story's phase and epic, never another agent's gates.
    const std::optional<QUuid> story = ownStory(caller);
    bool own = false;
    if (story && kind == GateKind::story) {
        own = *subject == *story;
    } else if (story) {
        auto requiring = lookups.require<Item>(*story);
        const Item item = co_await std::move(requiring);
        own = (kind == GateKind::phase ? item.phaseID : item.epicID) == subject;
    }
    if (!own)
        throw QuorlError(tool + ": a developer runs the gates of its own story.");
    co_return GateSubject{kind, *subject};
}

QCoro::Task<std::filesystem::path> checkout(std::shared_ptr<LifecycleEngine> engine,
                                            std::optional<LifecycleCaller> caller, std::optional<QUuid> story)
{
    const EngineRecord store = engine->store();
    const std::filesystem::path project = engine->project();
    if (caller && caller->cwd)
        co_return *caller->cwd;
    if (!story)
        co_return project;
    auto requiring = engine->lookups().require<Item>(*story);
    const Item item = co_await std::move(requiring);
    if (!item.environmentID)
        co_return project;
    auto fetching = store->fetch<Environment>(*item.environmentID);
    const std::optional<Environment> environment = co_await std::move(fetching);
    co_return environment ? std::filesystem::path(environment->path) : project;
}

QCoro::Task<std::string> resolveCommit(std::shared_ptr<LifecycleEngine> engine, std::string text,
                                       std::optional<std::filesystem::path> checkout)
{
    // Without a checkout the commit is still verified, in the project
    // folder: an unverified text would be stored as a show's commit.
    const std::filesystem::path folder = checkout ? *checkout : engine->project();
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(text);
    const std::string refusal = "\u2018" + trimmed + "\u2019 is not a commit in " + folder.string()
        + ". Commit the work, then show that commit.";
    // A leading hyphen would reach git as an option, not a revision.
    if (trimmed.starts_with('-'))
        throw QuorlError(refusal);
    std::string commit;
    try {
        auto verifying = LifecycleEngine::git(folder, {"rev-parse", "--verify", "--quiet", trimmed + "^{commit}"});
        commit = co_await std::move(verifying);
    } catch (const std::exception &) {
        throw QuorlError(refusal);
    }
    if (commit.empty())
        throw QuorlError(refusal);
    co_return commit;
}

} // namespace quorl
