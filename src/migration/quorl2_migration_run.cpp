#include "migration/quorl2_migration_run.h"

#include "core/files/folder_modes.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/sha256_digest.h"
#include "migration/quorl2_attachment_copy.h"
#include "migration/quorl2_import_ledger.h"
#include "record/project_store.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/store_session.h"
#include "record/types/item.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace quorl::Quorl2Migration {
namespace {

namespace fs = std::filesystem;

struct RunPlaces {
    fs::path project;
    fs::path stories;
    fs::path epics;
    fs::path oldAttachments;
    fs::path state;
    fs::path record;
    fs::path newAttachments;
};

RunPlaces runPlaces(const Survey &survey, const ProjectStore &store)
{
    RunPlaces places;
    places.project = survey.project;
    places.stories = survey.project / survey.folder;
    places.epics = places.stories / "epics";
    places.oldAttachments = places.stories / "attachments";
    places.state = survey.project / ".quorl" / "state";
    places.record = store.url().parent_path();
    places.newAttachments = places.record / "attachments";
    return places;
}

std::string runFailure()
{
    return errorDescription(std::current_exception());
}

// Nothing is removed outside the project folder, whatever a link on the way
// or a survey's path says.
bool runLiesInside(const fs::path &path, const fs::path &project)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(project, error);
    if (error)
        return false;
    const fs::path resolved = fs::weakly_canonical(path.parent_path(), error) / path.filename();
    if (error)
        return false;
    const fs::path inside = resolved.lexically_relative(root);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

// A folder reached through a link out of the project is not tidied away.
void runRemoveIfEmpty(const fs::path &folder, const fs::path &project)
{
    if (runLiesInside(folder, project))
        removeIfEmpty(folder);
}

// Removes what stands at the path (a folder with what it holds); nothing
// when nothing is there. A removal is listed, a failure is a problem.
void runRemove(const fs::path &path, const fs::path &project, Report &report)
{
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
        return;
    const std::string shown = Quorl2Migration::relative(path, project);
    if (!runLiesInside(path, project)) {
        report.failed.push_back({shown, "not removed: it lies outside the project folder."});
        return;
    }
    fs::remove_all(path, error);
    if (error)
        report.failed.push_back({shown, "not removed: " + error.message()});
    else
        report.removed.push_back(shown);
}

// The survey is read when the assistant opens and the run may come much
// later: a file the person, an agent or an older client changed meanwhile
// holds work the survey never saw.
bool runUnchanged(const fs::path &file, const fs::path &project, const std::string &digest)
{
    try {
        const std::optional<std::string> bytes = fileBytes(project, file);
        return bytes && sha256Hex(*bytes) == digest;
    } catch (...) {
        return false;
    }
}

const char *const changedBeforeImport = "changed since the survey, so it was neither imported nor removed; check "
                                        "again to migrate it as it is now.";
const char *const changedAfterImport =
    "changed since the survey, so it was not removed; its item holds the text the survey read.";
const char *const changedStateSinceSurvey = "changed since the survey, so it was not removed.";
const char *const doneByChangedState = "its state changed since the survey, so it was neither imported nor removed; "
                                       "check again to migrate it as it is now.";

// The state files of the stories and epics whose files are still in place:
// what the older layout knew of them stays with them.
std::set<fs::path> runKeptStates(const RunPlaces &places)
{
    std::set<fs::path> kept;
    for (const auto &[folder, kind] : {std::pair{places.stories, "stories"}, std::pair{places.epics, "epics"}}) {
        std::error_code error;
        for (fs::directory_iterator entries(folder, error), end; !error && entries != end; entries.increment(error))
            if (entries->path().extension() == ".md")
                kept.insert(places.state / kind / (entries->path().stem().string() + ".json"));
    }
    return kept;
}

// Removes what the state folder holds but the kept files and the folders
// that hold them.
// Removes what the folder holds but the kept files and the folders that
// hold them directly (`holders`, their parents: looked up, not found by a
// pass over every kept file for each entry, which took its time for
// thousands of each).
void removeStateExcept(const fs::path &folder, const std::set<fs::path> &kept, const std::set<fs::path> &holders,
                       const fs::path &project, Report &report)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator listing(folder, error), end; !error && listing != end; listing.increment(error))
        entries.push_back(listing->path());
    if (error)
        report.failed.push_back({Quorl2Migration::relative(folder, project), "not removed: " + error.message()});
    for (const fs::path &entry : entries) {
        if (kept.contains(entry))
            continue;
        if (holders.contains(entry))
            removeStateExcept(entry, kept, holders, project, report);
        else
            runRemove(entry, project, report);
    }
}

void runRemoveStateExcept(const fs::path &folder, const std::set<fs::path> &kept, const fs::path &project,
                          Report &report)
{
    std::set<fs::path> holders;
    for (const fs::path &file : kept)
        holders.insert(file.parent_path());
    removeStateExcept(folder, kept, holders, project, report);
}

// Copies every attachment beside the record, replacing a copy of the same
// name; the number copied, and the failure that stopped the copying.
std::pair<int, std::optional<std::string>> runCopyAttachments(const std::vector<fs::path> &attachments,
                                                              const fs::path &target, const fs::path &project)
{
    int copied = 0;
    try {
        makeFolders(target);
        for (const fs::path &attachment : attachments) {
            // The copy refuses a link in the file's place; a folder on the
            // way made a link since the survey would lead it outside.
            if (!runLiesInside(attachment, project))
                throw QuorlError(attachment.filename().string() + " no longer lies inside the project folder.");
            const fs::path copy = target / attachment.filename();
            fs::remove_all(copy);
            copyAttachment(attachment, copy);
            keepNoMoreOpenThanItsFolder(copy);
            ++copied;
        }
    } catch (...) {
        return {copied, runFailure()};
    }
    return {copied, std::nullopt};
}

Item runItem(std::string title, std::string body, ItemPriority priority, std::int64_t rank)
{
    return Item(std::move(title), std::move(body), priority, rank, ItemSourceKind::person, 1, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, false, PrototypeWish::optional);
}

std::string epicItemText(const Epic &epic, const std::set<std::string> &open,
                         const std::map<std::string, std::string> &titles)
{
    std::string lines;
    for (const std::string &slug : epic.stories) {
        if (!open.contains(slug))
            continue;
        lines += (lines.empty() ? "" : "\n") + std::string("- ") + titles.at(slug);
    }
    if (lines.empty())
        return epic.body;
    return epic.body + "\n\n## Its open stories, each an item of its own\n\n" + lines;
}

// One entry written as an item, or left when its insert fails; its files
// go once its item is in the record, or when an earlier run wrote it.
struct RunEntry {
    std::string title;
    std::string text;
    ItemPriority priority;
    std::string relativeFile;
    std::string digest;
    bool done;
    // Of the state file as the survey read it.
    std::string stateDigest;
    // Where its state file stands, whether or not the survey found one.
    fs::path statePlace;
};

class MigrationRun {
public:
    MigrationRun(Survey survey, std::shared_ptr<ProjectStore> store)
        : m_survey(std::move(survey)), m_store(std::move(store)), m_places(runPlaces(m_survey, *m_store))
    {
    }

    QCoro::Task<Report> perform()
    {
        const std::vector<fs::path> attachments = m_survey.attachments;
        const fs::path target = m_places.newAttachments;
        const fs::path project = m_places.project;
        if (!attachments.empty()) {
            auto copying = std::make_shared<std::pair<int, std::optional<std::string>>>();
            auto copy = runInBackground([copying, attachments, target, project] {
                *copying = runCopyAttachments(attachments, target, project);
            });
            co_await std::move(copy);
            m_report.attachments = copying->first;
            if (copying->second) {
                m_report.failed.push_back(
                    {m_survey.folder + "/attachments", "not copied, so nothing was imported: " + *copying->second});
                co_return Report(m_report);
            }
        }
        std::vector<Item> openItems;
        try {
            auto reading = m_store->perform(
                [](StoreSession &session) { return items(session, ResolutionFilter::unresolved()); });
            openItems = co_await std::move(reading);
            auto loading = loadLedger();
            co_await std::move(loading);
        } catch (...) {
            m_report.failed.push_back({"record", runFailure()});
            co_return Report(m_report);
        }
        for (const Item &item : openItems)
            m_ranks[item.priority] = std::max(rankOf(item.priority), item.rank);
        collectTitles();
        for (const Epic &epic : m_survey.epics) {
            auto writing = write(epicEntry(epic), epic.file, epic.state);
            co_await std::move(writing);
        }
        for (const Story &story : m_survey.stories) {
            auto writing = write(storyEntry(story), story.file, story.state);
            co_await std::move(writing);
        }
        auto tidying = tidyUp();
        co_await std::move(tidying);
        co_return Report(m_report);
    }

private:
    std::int64_t rankOf(ItemPriority priority) const
    {
        const auto found = m_ranks.find(priority);
        return found == m_ranks.end() ? -1 : found->second;
    }

    void collectTitles()
    {
        for (const Story &story : m_survey.stories)
            m_titles.emplace(story.slug, story.title);
        for (const Story &story : m_survey.open())
            m_open.insert(story.slug);
    }

    QCoro::Task<void> loadLedger()
    {
        auto ledger = std::make_shared<ImportLedger>();
        const fs::path record = m_places.record;
        auto loading = runInBackground([ledger, record] { *ledger = ImportLedger::load(record); });
        co_await std::move(loading);
        m_ledger = *ledger;
    }

    RunEntry epicEntry(const Epic &epic) const
    {
        return {epic.title,
                epicItemText(epic, m_open, m_titles),
                ItemPriority::normal,
                Quorl2Migration::relative(epic.file, m_places.project),
                epic.digest,
                epic.done,
                epic.stateDigest,
                m_places.state / "epics" / (epic.slug + ".json")};
    }

    RunEntry storyEntry(const Story &story) const
    {
        return {story.title,
                story.body,
                story.priority,
                Quorl2Migration::relative(story.file, m_places.project),
                story.digest,
                story.done,
                story.stateDigest,
                m_places.state / "stories" / (story.slug + ".json")};
    }

    // An entry the run does not take keeps its state, even when its file
    // is gone meanwhile: the folder may come back, as with a switch of
    // branch, and what was done there is done still.
    QCoro::Task<void> write(RunEntry entry, fs::path file, std::optional<fs::path> state)
    {
        const fs::path statePlace = entry.statePlace;
        auto taking = take(std::move(entry), std::move(file), std::move(state));
        if (!co_await std::move(taking))
            m_keptStates.insert(statePlace);
    }

    // Whether the entry was taken: written, or done, and its files removed.
    QCoro::Task<bool> take(RunEntry entry, fs::path file, std::optional<fs::path> state)
    {
        auto checking = unchanged(file, entry.digest);
        const bool same = co_await std::move(checking);
        if (!same) {
            m_report.failed.push_back({entry.relativeFile, changedBeforeImport});
            co_return false;
        }
        if (!entry.done) {
            auto importing = import(entry);
            if (!co_await std::move(importing))
                co_return false;
        } else if (state) {
            // Done by the state the survey read, it goes unimported; a state
            // rewritten, cut short or removed since may have opened it again.
            auto checkingState = unchanged(*state, entry.stateDigest);
            if (!co_await std::move(checkingState)) {
                m_report.failed.push_back({entry.relativeFile, doneByChangedState});
                co_return false;
            }
        }
        auto removing =
            removeFiles(std::move(file), std::move(state), entry.statePlace, entry.digest, entry.stateDigest);
        co_await std::move(removing);
        co_return true;
    }

    // Whether the entry's item is in the record, written now or by an
    // earlier run. The ledger notes the item before it is written, so a run
    // stopped between the two writes it once, at the next run.
    QCoro::Task<bool> import(const RunEntry &entry)
    {
        const std::optional<QUuid> noted = m_ledger.item(entry.relativeFile, entry.digest);
        // An older run noted a file only once its item was written.
        if (m_ledger.contains(entry.relativeFile, entry.digest) && !noted)
            co_return true;
        Item item = runItem(entry.title, relink(entry.text, m_places.newAttachments), entry.priority,
                            rankOf(entry.priority) + 1);
        try {
            if (noted) {
                auto finding = m_store->perform(
                    [id = *noted](StoreSession &session) { return session.fetch<Item>(id, true).has_value(); });
                if (co_await std::move(finding))
                    co_return true;
                item.id = *noted;
            }
        } catch (...) {
            m_report.failed.push_back({entry.relativeFile, runFailure()});
            co_return false;
        }
        m_ledger.add(entry.relativeFile, entry.digest, item.id);
        auto noting = saveLedger();
        if (const std::optional<std::string> failure = co_await std::move(noting)) {
            m_report.failed.push_back(
                {entry.relativeFile, "not imported, since the migration's list of imported files could not be saved: "
                                         + *failure});
            co_return false;
        }
        const std::int64_t rank = item.rank;
        try {
            auto inserting = m_store->insert(std::move(item));
            co_await std::move(inserting);
        } catch (...) {
            m_report.failed.push_back({entry.relativeFile, runFailure()});
            co_return false;
        }
        m_ranks[entry.priority] = rank;
        m_report.imported.push_back(entry.title);
        co_return true;
    }

    QCoro::Task<bool> unchanged(fs::path file, std::string digest)
    {
        const fs::path project = m_places.project;
        auto same = std::make_shared<bool>(false);
        // A path outside the project is not read; removing it is refused
        // with its own reason.
        auto reading = runInBackground([file, project, digest, same] {
            *same = !runLiesInside(file, project) || runUnchanged(file, project, digest);
        });
        co_await std::move(reading);
        co_return *same;
    }

    // The failure, when the ledger could not be written.
    QCoro::Task<std::optional<std::string>> saveLedger()
    {
        const ImportLedger ledger = m_ledger;
        const fs::path record = m_places.record;
        auto failure = std::make_shared<std::optional<std::string>>();
        auto saving = runInBackground([ledger, record, failure] {
            try {
                ledger.save(record);
            } catch (...) {
                *failure = runFailure();
            }
        });
        co_await std::move(saving);
        co_return *failure;
    }

    QCoro::Task<void> removeFiles(fs::path file, std::optional<fs::path> state, fs::path statePlace,
                                  std::string digest, std::string stateDigest)
    {
        const fs::path project = m_places.project;
        auto report = std::make_shared<Report>();
        auto stateKept = std::make_shared<bool>(false);
        auto removing = runInBackground([file, state, statePlace, project, digest, stateDigest, report, stateKept] {
            // Checked again just before: the item was written meanwhile.
            std::error_code error;
            const bool present = fs::symlink_status(file, error).type() != fs::file_type::not_found;
            if (present && runLiesInside(file, project) && !runUnchanged(file, project, digest)) {
                report->failed.push_back({Quorl2Migration::relative(file, project), changedAfterImport});
                return;
            }
            runRemove(file, project, *report);
            if (!state) {
                // The survey found none: one written since was never read.
                if (fitsAFileName(statePlace)
                    && fs::symlink_status(statePlace, error).type() != fs::file_type::not_found) {
                    report->failed.push_back({Quorl2Migration::relative(statePlace, project), changedStateSinceSurvey});
                    *stateKept = true;
                }
                return;
            }
            // What the older layout knew of the entry goes only as the
            // survey read it.
            const bool statePresent = fs::symlink_status(*state, error).type() != fs::file_type::not_found;
            if (statePresent && runLiesInside(*state, project) && !runUnchanged(*state, project, stateDigest)) {
                report->failed.push_back({Quorl2Migration::relative(*state, project), changedStateSinceSurvey});
                *stateKept = true;
                return;
            }
            runRemove(*state, project, *report);
        });
        co_await std::move(removing);
        merge(*report);
        if (*stateKept)
            m_keptStates.insert(state.value_or(statePlace));
    }

    // The copied attachments go one by one; what the copy did not take (a
    // folder, a hidden file) stays, and the folder with it.
    QCoro::Task<void> tidyUp()
    {
        const RunPlaces places = m_places;
        const std::vector<fs::path> copied(m_survey.attachments.begin(),
                                           m_survey.attachments.begin() + m_report.attachments);
        auto report = std::make_shared<Report>();
        auto tidying = runInBackground([places, copied, report, keptStates = m_keptStates] {
            for (const fs::path &attachment : copied)
                runRemove(attachment, places.project, *report);
            runRemoveIfEmpty(places.oldAttachments, places.project);
            runRemoveIfEmpty(places.epics, places.project);
            runRemoveIfEmpty(places.stories, places.project);
            std::error_code error;
            if (fs::symlink_status(places.state, error).type() != fs::file_type::not_found) {
                Report state;
                std::set<fs::path> kept = runKeptStates(places);
                kept.insert(keptStates.begin(), keptStates.end());
                if (kept.empty())
                    runRemove(places.state, places.project, state);
                else
                    runRemoveStateExcept(places.state, kept, places.project, state);
                report->stateRemoved = kept.empty() && state.failed.empty();
                for (Problem problem : state.failed) {
                    problem.file = ".quorl/state";
                    report->failed.push_back(std::move(problem));
                }
            }
            report->left = leftovers(places.stories, places.project);
        });
        co_await std::move(tidying);
        merge(*report);
        m_report.stateRemoved = report->stateRemoved;
        m_report.left = report->left;
    }

    void merge(const Report &part)
    {
        m_report.removed.insert(m_report.removed.end(), part.removed.begin(), part.removed.end());
        m_report.failed.insert(m_report.failed.end(), part.failed.begin(), part.failed.end());
    }

    Survey m_survey;
    std::shared_ptr<ProjectStore> m_store;
    RunPlaces m_places;
    Report m_report;
    ImportLedger m_ledger;
    // State files kept since they changed after the survey, or since the
    // run did not take their entries.
    std::set<fs::path> m_keptStates;
    std::map<ItemPriority, std::int64_t> m_ranks;
    std::map<std::string, std::string> m_titles;
    std::set<std::string> m_open;
};

} // namespace

QCoro::Task<Report> run(Survey survey, std::shared_ptr<ProjectStore> store)
{
    auto migration = std::make_shared<MigrationRun>(std::move(survey), std::move(store));
    auto performing = migration->perform();
    Report report = co_await std::move(performing);
    co_return report;
}

} // namespace quorl::Quorl2Migration
