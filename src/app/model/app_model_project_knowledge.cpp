#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/managed_files.h"
#include "project/project_credentials.h"
#include "project/project_knowledge.h"
#include "project/project_profile.h"
#include "project/project_readme.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string knowledgeFailurePrefix = "Quorl could not write its agent knowledge into this project: ";

std::string knowledgeJoined(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const std::string &part : parts)
        joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}

// What one write of the folder's knowledge did: the issues in the order
// they arise (each one replaces the one before, so a failure outranks the
// files left, which outrank the skills left), and whether any file changed.
struct KnowledgeWrite {
    std::vector<std::string> issues;
    bool changed = false;
};

KnowledgeWrite knowledgeWritten(const fs::path &project)
{
    KnowledgeWrite done;
    std::vector<std::string> &issues = done.issues;
    // A project folder removed meanwhile is not made again by the writes.
    std::error_code gone;
    if (!fs::is_directory(project, gone))
        return done;
    std::optional<ProjectProfile> profile;
    std::optional<ProjectCredentials::Sources> credentials;
    try {
        profile = ProjectProfile::load(project);
        credentials = ProjectCredentials::load(project);
    } catch (...) {
        issues.push_back("The project's settings file .quorl/project.json could not be read, so Quorl wrote no agent "
                         "knowledge into this project; mend or remove the file and Quorl writes it at the next "
                         "refresh. Cause: "
                         + errorDescription(std::current_exception()));
        return done;
    }
    try {
        const std::optional<std::string> excerpt = ProjectReadme::quote(ProjectReadme::readBeginningNow(project));
        const ProjectKnowledge knowledge = ProjectKnowledge::bundled(excerpt, profile->conventions, *credentials);
        const ProjectKnowledge::Outcome outcome = knowledge.write(project);
        done.changed = !outcome.written.empty() || !outcome.removed.empty();
        if (!outcome.left.empty()) {
            const fs::path root = fs::canonical(project);
            std::vector<std::string> left;
            for (const fs::path &file : outcome.left)
                left.push_back(file.lexically_relative(root).string());
            issues.push_back("Quorl left skills it does not own in place: " + knowledgeJoined(left));
        }
        const ManagedFiles::Outcome managed = ManagedFiles::sync(project);
        done.changed = done.changed || !managed.commands.written.empty() || !managed.commands.removed.empty()
                       || managed.manual.written || !managed.ignoreEntriesAdded.empty();
        if (!managed.skipped().empty())
            issues.push_back("Quorl left files it does not own in place: " + knowledgeJoined(managed.skipped()));
    } catch (...) {
        issues.push_back(knowledgeFailurePrefix + errorDescription(std::current_exception()));
    }
    return done;
}

} // namespace

QCoro::Task<void> AppModel::writeProjectKnowledge(fs::path project)
{
    return writingProjectKnowledge(this, std::move(project));
}

QCoro::Task<void> AppModel::writingProjectKnowledge(QPointer<AppModel> self, fs::path project)
{
    // The README, the profile and a dozen files are read and written on the
    // pool, so a slow disk never holds up the window. One lock across every
    // session keeps two refreshes, or a refresh and a save of the credential
    // sources, from writing one CLAUDE.md at once.
    static std::mutex writingKnowledge;
    auto done = std::make_shared<KnowledgeWrite>();
    auto writing = runInBackground([project, done] {
        const std::lock_guard<std::mutex> lock(writingKnowledge);
        *done = knowledgeWritten(project);
    });
    co_await std::move(writing);
    if (!self)
        co_return;
    for (const std::string &issue : done->issues)
        self->setIssue(issue);
    // A write at quitting time changes nothing anybody will look at again.
    if (done->changed && !self->shared().terminating)
        Q_EMIT self->projectKnowledgeWritten(project);
}

} // namespace quorl
