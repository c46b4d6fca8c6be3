#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/composer/pre_reading.h"
#include "core/json/state_json.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/environments/environment_brief.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/snapshot/lifecycle_warnings.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_knowledge.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/finding_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/vocabulary/quoted_name.h"
#include "workspace/workspace_worktrees.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Reading = ConversationOpening::Reading;

std::string unreadableNotice(const std::vector<Reading> &readings, const std::string &storyTitle)
{
    const bool one = readings.size() == 1;
    std::string body = "Quorl cannot read ";
    body += one ? std::string("a file") : std::to_string(readings.size()) + " files";
    body += " among the patterns and principles:\n\n";
    for (std::size_t index = 0; index < readings.size(); ++index) {
        if (index)
            body += '\n';
        body += "- " + readings[index].path + ": " + readings[index].unreadable.value_or("");
    }
    body += "\n\n\u2018" + storyTitle + "\u2019 started anyway, handed ";
    body += one ? "the file" : "each file";
    body += " as it stands. Until the front matter is mended Quorl cannot match ";
    body += one ? "it" : "them";
    body += " to the work, so every story gets ";
    body += one ? "it" : "them";
    body += ". Have it mended.";
    return body;
}

} // namespace

QCoro::Task<std::vector<std::string>> LifecycleEngine::touchedPaths(QUuid id) const
{
    const EngineRecord store = m_store;
    // Named first: GCC 12 destroys a capturing lambda twice when it is a
    // temporary of the co_await expression.
    auto job = store->perform([id](StoreSession &session) {
        std::vector<std::string> paths;
        for (const Scope &scope : scopesOfItem(session, id))
            for (const ScopePath &path : pathsOfScope(session, scope.id))
                paths.push_back(path.pattern);
        return paths;
    });
    co_return co_await std::move(job);
}

QCoro::Task<void> LifecycleEngine::completeDraft(QUuid id)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store;
    auto job = store->perform([id](StoreSession &session) {
        std::vector<Stage> complete;
        for (const StageCompletion &completion : completionsOf(session, StageSubject::story(id), false))
            complete.push_back(completion.stage);
        const auto has = [&](StoryStage stage) {
            return std::find(complete.begin(), complete.end(), Stage::story(stage)) != complete.end();
        };
        if (!has(StoryStage::draft)) {
            quorl::complete(session, Stage::story(StoryStage::draft), id, Party::quorl());
            complete.push_back(Stage::story(StoryStage::draft));
        }
        if (!has(StoryStage::subtasks) && subtasksOfStory(session, id).empty()) {
            quorl::complete(session, Stage::story(StoryStage::subtasks), id, Party::quorl());
            complete.push_back(Stage::story(StoryStage::subtasks));
        }
        return has(StoryStage::subtasks);
    });
    const bool subtasksComplete = co_await std::move(job);
    if (subtasksComplete) {
        auto warning = warnBuildStarted(id);
        co_await std::move(warning);
    }
}

QCoro::Task<void> LifecycleEngine::warnBuildStarted(QUuid id)
{
    const EngineRecord store = m_store;
    const RecordLookups records = lookups();
    auto requiring = records.require<Item>(id);
    const Item story = co_await std::move(requiring);
    auto job = store->perform([story](StoreSession &session) {
        const std::optional<LifecycleWarnings::Warning> warning = LifecycleWarnings::buildStarted(
            story, selectedTestsOfStory(session, story.id), eventsFor(session, story.id));
        if (warning)
            warn(session, warning->subjectKind, warning->subjectID, warning->detail, warning->commit);
    });
    co_await std::move(job);
}

QCoro::Task<void> LifecycleEngine::warnApprovedShowMoved(QUuid storyID, std::string head)
{
    const EngineRecord store = m_store;
    const RecordLookups records = lookups();
    auto requiring = records.require<Item>(storyID);
    const Item story = co_await std::move(requiring);
    auto job = store->perform([story, head](StoreSession &session) {
        const auto warnings = LifecycleWarnings::approvedShowMoved(story, subtasksOfStory(session, story.id),
                                                                   showsOfStory(session, story.id), head,
                                                                   eventsFor(session, story.id));
        for (const LifecycleWarnings::Warning &warning : warnings)
            warn(session, warning.subjectKind, warning.subjectID, warning.detail, warning.commit);
    });
    co_await std::move(job);
}

QCoro::Task<PickedUp> LifecycleEngine::pickUpStory(QUuid storyID)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const RecordLookups records = lookups();
    auto requiring = records.require<Item>(storyID);
    const Item story = co_await std::move(requiring);
    if (!story.isStory())
        throw QuorlError(quotedName(story.title) + " is not a story yet.");
    if (story.developerConversationID || m_storiesPickingUp.contains(storyID))
        throw QuorlError(quotedName(story.title) + " is already picked up.");
    m_storiesPickingUp.insert(storyID);
    std::optional<Environment> made;
    std::shared_ptr<ConversationRuntime> opened;
    std::exception_ptr failure;
    std::optional<PickedUp> picked;
    try {
        auto picking = pickingUpStory(story, made, opened);
        PickedUp done = co_await std::move(picking);
        picked.emplace(std::move(done));
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever this pick-up made goes with its failure, so the story is
    // left as it was and the next pick-up does not find a stray
    // environment or a second developer.
    if (failure) {
        auto undoing = undoPickUp(made, opened, failure);
        try {
            co_await std::move(undoing);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_storiesPickingUp.erase(storyID);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*picked);
}

QCoro::Task<PickedUp> LifecycleEngine::pickingUpStory(Item story, std::optional<Environment> &made,
                                                      std::shared_ptr<ConversationRuntime> &opened)
{
    const EngineRecord store = m_store;
    const std::shared_ptr<GovernanceLibrary> governance = m_governance;
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    std::optional<Epic> epic;
    if (story.epicID) {
        const RecordLookups records = lookups();
        auto requiring = records.require<Epic>(*story.epicID);
        epic = co_await std::move(requiring);
    }
    auto loading = loadCommands();
    const ProjectCommands commands = co_await std::move(loading);
    auto touching = touchedPaths(story.id);
    const std::vector<std::string> paths = co_await std::move(touching);
    std::vector<Reading> readings;
    if (governance) {
        auto reading = PreReading::readings(*governance, project, paths);
        readings = co_await std::move(reading);
    }
    const LifecycleRecordText texts(store);
    std::optional<std::string> plan;
    if (epic) {
        auto planning = texts.plan(epic->id, true, true);
        plan = co_await std::move(planning);
    }
    std::vector<QUuid> items{story.id};
    if (epic && epic->itemID)
        items.push_back(*epic->itemID);
    auto listing = texts.prototypes(items);
    const std::optional<std::string> prototypes = co_await std::move(listing);
    std::string base;
    if (epic) {
        auto finding = environment(*epic);
        const std::optional<Environment> epicEnvironment = co_await std::move(finding);
        if (!epicEnvironment || !epicEnvironment->branch)
            throw QuorlError(quotedName(epic->title) + " has not been picked up; its stories start from its branch.");
        base = *epicEnvironment->branch;
    } else {
        auto branching = worktrees.defaultBranch(project);
        base = co_await std::move(branching);
    }
    const std::string name = titleSlug(story.title, story.id);
    auto naming = worktrees.branchName(project, name);
    const std::string branch = co_await std::move(naming);

    auto creating = createEnvironment(name, branch, base, EnvironmentUser{EnvironmentUserKind::item, story.id},
                                      commands);
    CreatedEnvironment created = co_await std::move(creating);
    made = created.environment;
    auto completing = completeDraft(story.id);
    co_await std::move(completing);

    ConversationOpening opening;
    opening.role = ConversationRole::developer;
    auto skilling = skillText(ConversationRole::developer);
    opening.skill = co_await std::move(skilling);
    auto recording = texts.item(story.id);
    const std::string record = co_await std::move(recording);
    opening.record = record + "\n\n## Your environment\n\n" + environmentBrief(created.environment, created.setup, base);
    opening.plan = plan;
    opening.prototypes = prototypes;
    opening.preReading = readings;
    auto opening_ = open(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, story.id},
                         created.environment.path, std::move(opening), story.title);
    opened = co_await std::move(opening_);
    const QUuid environmentID = created.environment.id;
    const QUuid developer = opened->id();
    const QUuid storyID = story.id;
    auto job = store->perform([storyID, environmentID, developer](StoreSession &session) {
        return quorl::pickUpStory(session, storyID, environmentID, developer);
    });
    co_await std::move(job);
    // From here the environment and the developer are the story's: a later
    // failure, the record closing included, leaves them to it.
    const std::shared_ptr<ConversationRuntime> developerRuntime = std::exchange(opened, nullptr);
    made.reset();

    if (epic) {
        auto seeking = coordinatorRuntime(*epic);
        const std::shared_ptr<ConversationRuntime> coordinator = co_await std::move(seeking);
        if (coordinator) {
            std::vector<Reading> fresh;
            for (const Reading &reading : readings) {
                if (!reading.unreadable)
                    continue;
                const std::string key = uppercaseUUID(epic->id) + reading.path + *reading.unreadable;
                if (m_toldUnreadable.insert(key).second)
                    fresh.push_back(reading);
            }
            if (!fresh.empty())
                deliver(AgentMessage::quorl(AgentMessageKind::unreadable, unreadableNotice(fresh, story.title)).text(),
                        coordinator->id());
        }
    }
    m_stretches->reloadSoon();
    co_return PickedUp{created.environment, developerRuntime, created.setup};
}

QCoro::Task<void> LifecycleEngine::undoPickUp(std::optional<Environment> environment,
                                              std::shared_ptr<ConversationRuntime> conversation,
                                              std::exception_ptr failure)
{
    // What the pick-up made is taken back even when the record closed
    // meanwhile: a conversation left open or an environment left up would
    // keep the story from being picked up again.
    const EngineRecord store = m_store.forBegunWork();
    QPointer<AppModel> model = m_model;
    if (conversation) {
        if (model)
            model->cancel(conversation);
        const QUuid id = conversation->id();
        try {
            auto job = store->perform([id](StoreSession &session) { closeConversation(session, id); });
            co_await std::move(job);
        } catch (...) {
            // The pick-up's own failure is what the caller reports.
        }
    }
    if (!environment)
        co_return;
    // An environment the record still has up would hold its index for good
    // while nobody works in it: when marking it removed fails, the failure
    // says so after the pick-up's own.
    auto discarding = discardEnvironment(*environment, true, failure);
    co_await std::move(discarding);
}
} // namespace quorl
