#include "lifecycle/engine/lifecycle_engine.h"

#include "conversations/composer/pre_reading.h"
#include "conversations/conversation_opening.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/vocabulary/quoted_name.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// How the pattern checker is told to find the story's changes: a story in
// the project checkout has no branch of its own to diff against its base.
std::string diffPhrase(const std::optional<Environment> &environment, const std::string &base, const fs::path &folder)
{
    if (environment && environment->mode == EnvironmentMode::checkout)
        return "the story\u2019s commits on " + base + " in " + folder.string();
    return "`git diff " + base + "...HEAD` in " + folder.string();
}

} // namespace

QCoro::Task<std::shared_ptr<ConversationRuntime>> LifecycleEngine::startReview(QUuid storyID)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store;
    const std::shared_ptr<GovernanceLibrary> governance = m_governance;
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    const RecordLookups records = lookups();
    auto requiring = records.require<Item>(storyID);
    const Item story = co_await std::move(requiring);
    auto reading = store->perform([storyID](StoreSession &session) {
        const auto completions = completionsOf(session, StageSubject::story(storyID), false);
        const bool built = std::any_of(completions.begin(), completions.end(), [](const StageCompletion &completion) {
            return completion.stage == Stage::story(StoryStage::build);
        });
        std::vector<RoleConversation> checkers;
        for (const RoleConversation &row : conversationsAbout(session, storyID))
            if (row.role == ConversationRole::patternChecker && !row.closedAt)
                checkers.push_back(row);
        return std::pair{built, checkers};
    });
    const std::pair<bool, std::vector<RoleConversation>> read = co_await std::move(reading);
    if (!read.first)
        throw QuorlError(quotedName(story.title) + " is still being built; review starts once its Build is complete.");
    // A checker whose runtime is gone (the application restarted) can no
    // longer report, so it does not stand in the way of a new one.
    for (const RoleConversation &row : read.second)
        if (runtime(row.id))
            throw QuorlError(quotedName(story.title) + " already has a pattern checker.");

    auto touching = touchedPaths(storyID);
    const std::vector<std::string> paths = co_await std::move(touching);
    std::vector<ConversationOpening::Reading> readings;
    if (governance) {
        auto gathering = PreReading::readings(*governance, project, paths);
        readings = co_await std::move(gathering);
    }
    auto finding = environment(story);
    const std::optional<Environment> own = co_await std::move(finding);
    const fs::path folder = own ? fs::path(own->path) : project;
    auto branching = worktrees.defaultBranch(project);
    std::string base = co_await std::move(branching);
    if (story.epicID) {
        auto requiringEpic = records.require<Epic>(*story.epicID);
        const Epic epic = co_await std::move(requiringEpic);
        auto seeking = environment(epic);
        const std::optional<Environment> epicEnvironment = co_await std::move(seeking);
        if (epicEnvironment && epicEnvironment->branch)
            base = *epicEnvironment->branch;
    }

    const LifecycleRecordText texts(store);
    auto recording = texts.item(storyID);
    const std::string record = co_await std::move(recording);
    auto skilling = skillText(ConversationRole::patternChecker);
    std::optional<std::string> skill = co_await std::move(skilling);

    ConversationOpening opening;
    opening.role = ConversationRole::patternChecker;
    opening.skill = std::move(skill);
    opening.record = record + "\n\n## The review\n\nRead " + diffPhrase(own, base, folder)
                     + " against what this story is for (its reason and what success looks like, as this record "
                       "says them) and the patterns and principles below. Report the gaps with report_review; do "
                       "not edit.";
    opening.preReading = std::move(readings);
    auto opening_ = open(ConversationRole::patternChecker, ConversationAbout{ConversationAboutKind::story, storyID},
                         folder, std::move(opening), "Pattern check: " + story.title);
    std::shared_ptr<ConversationRuntime> opened = co_await std::move(opening_);
    co_return opened;
}

} // namespace quorl
