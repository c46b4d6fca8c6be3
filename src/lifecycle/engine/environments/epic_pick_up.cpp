#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_opening.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_knowledge.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/pick_up_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/vocabulary/quoted_name.h"
#include "workspace/workspace_worktrees.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

std::string pickUpParagraph(const std::string &title, const std::string &branch, const std::string &folder)
{
    return "Quorl picked up \u2018" + title + "\u2019. Its branch is " + branch + ", checked out at " + folder
           + ".\n\nFreshness check: have the scopes this plan touches changed on main since its plan was signed off? "
             "Reread the plan against main. If it still fits, call freshness_check with plan_changed false and a "
             "one-line summary. If it no longer fits, change it with re_plan, then call freshness_check with "
             "plan_changed true.\n\nYour freshness_check releases the stories: Quorl then starts them itself, in "
             "plan order, as capacity allows. You do not start them, and neither does the project manager. From "
             "then on you coordinate: answer the questions the stories route to you, and re-plan when the plan "
             "stops fitting.";
}

} // namespace

QCoro::Task<ProjectCommands> LifecycleEngine::loadCommands() const
{
    const fs::path project = m_project;
    auto commands = std::make_shared<ProjectCommands>();
    // Named first: GCC 12 destroys a capturing lambda twice when it is a
    // temporary of the co_await expression.
    auto job = runInBackground([project, commands] { *commands = ProjectCommands::load(project); });
    co_await std::move(job);
    co_return *commands;
}

QCoro::Task<std::optional<std::string>> LifecycleEngine::skillText(ConversationRole role)
{
    auto text = std::make_shared<std::optional<std::string>>();
    auto job = runInBackground([role, text] { *text = ProjectKnowledge::skillBody(role); });
    co_await std::move(job);
    co_return *text;
}

QCoro::Task<PickedUp> LifecycleEngine::pickUpEpic(QUuid epicID)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const RecordLookups records = lookups();
    auto requiring = records.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    if (!epic.buildStartedAt)
        throw QuorlError(quotedName(epic.title) + "'s build has not started.");
    if (epic.pickedUpAt)
        throw QuorlError(quotedName(epic.title) + " is already picked up.");
    std::optional<Environment> made;
    std::shared_ptr<ConversationRuntime> opened;
    std::exception_ptr failure;
    std::optional<PickedUp> picked;
    try {
        auto picking = pickingUpEpic(epic, made, opened);
        PickedUp done = co_await std::move(picking);
        picked.emplace(std::move(done));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::move(*picked);
    // The epic's branch stays for the retry to reuse; an environment left
    // up would make every retry fail on its worktree folder, also after the
    // record closed and opened again.
    auto undoing = undoPickUp(made, opened, failure);
    co_await std::move(undoing);
    std::rethrow_exception(failure);
}

QCoro::Task<PickedUp> LifecycleEngine::pickingUpEpic(Epic epic, std::optional<Environment> &made,
                                                     std::shared_ptr<ConversationRuntime> &opened)
{
    const EngineRecord store = m_store;
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    auto requiringReadme = requireReadmeForPlanner();
    co_await std::move(requiringReadme);
    auto loading = loadCommands();
    const ProjectCommands commands = co_await std::move(loading);
    const std::string name = titleSlug(epic.title, epic.id);
    // A branch an earlier, failed pick-up made is this epic's own (the slug
    // carries the epic's id), and an epic not yet picked up has had none of
    // its work merged anywhere: taken again, so a retry can succeed. One
    // that main already contains only holds nothing main lacks.
    const std::string branch = "epic/" + name;
    auto existing = worktrees.branchExists(project, branch);
    const bool branchThere = co_await std::move(existing);
    if (!branchThere) {
        auto creatingBranch = worktrees.createEpicBranch(project, name);
        co_await std::move(creatingBranch);
    }

    auto creating = createEnvironment("epic-" + name, branch, std::nullopt,
                                      EnvironmentUser{EnvironmentUserKind::epic, epic.id}, commands);
    CreatedEnvironment created = co_await std::move(creating);
    made = created.environment;

    const LifecycleRecordText texts(store);
    auto recording = texts.epic(epic.id);
    std::string record = co_await std::move(recording);
    if (epic.itemID) {
        auto planning = texts.item(*epic.itemID);
        const std::string plan = co_await std::move(planning);
        record += "\n\n## The plan it came from\n\n" + plan;
    }
    record += "\n\n## Now\n\n" + pickUpParagraph(epic.title, branch, created.environment.path);
    ConversationOpening opening;
    opening.role = ConversationRole::coordinator;
    opening.record = std::move(record);
    if (epic.itemID) {
        // Named first: GCC 12 cannot keep a braced list alive across the
        // suspension.
        std::vector<QUuid> items{*epic.itemID};
        auto listing = texts.prototypes(std::move(items));
        opening.prototypes = co_await std::move(listing);
    }
    auto skilling = skillText(ConversationRole::coordinator);
    opening.skill = co_await std::move(skilling);

    auto opening_ = open(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, epic.id}, project,
                         std::move(opening), epic.title);
    opened = co_await std::move(opening_);
    const std::shared_ptr<ConversationRuntime> coordinator = opened;
    const QUuid epicID = epic.id;
    const QUuid environmentID = created.environment.id;
    const QUuid coordinatorID = coordinator->id();
    auto job = store->perform([epicID, environmentID, coordinatorID](StoreSession &session) {
        return quorl::pickUpEpic(session, epicID, environmentID, coordinatorID);
    });
    co_await std::move(job);
    m_stretches->reloadSoon();
    co_return PickedUp{created.environment, coordinator, created.setup};
}

QCoro::Task<std::shared_ptr<ConversationRuntime>> LifecycleEngine::coordinatorRuntime(Epic epic) const
{
    const EngineRecord store = m_store;
    const QUuid epicID = epic.id;
    auto job = store->perform(
        [epicID](StoreSession &session) { return conversationsAbout(session, epicID); });
    std::vector<RoleConversation> rows = co_await std::move(job);
    co_return liveCoordinator(std::move(rows));
}

QCoro::Task<std::map<QUuid, std::vector<RoleConversation>>>
LifecycleEngine::conversationsAboutEpics(std::vector<QUuid> epicIDs) const
{
    auto job = m_store->perform(
        [epicIDs = std::move(epicIDs)](StoreSession &session) { return conversationsAboutEach(session, epicIDs); });
    std::map<QUuid, std::vector<RoleConversation>> rows = co_await std::move(job);
    co_return rows;
}

std::shared_ptr<ConversationRuntime> LifecycleEngine::liveCoordinator(std::vector<RoleConversation> rows) const
{
    std::erase_if(rows, [](const RoleConversation &row) {
        return row.role != ConversationRole::coordinator || row.closedAt;
    });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RoleConversation &a, const RoleConversation &b) { return a.openedAt > b.openedAt; });
    for (const RoleConversation &row : rows)
        if (auto live = runtime(row.id))
            return live;
    return {};
}

} // namespace quorl
