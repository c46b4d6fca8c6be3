#include "migration/quorl2_migration_texts.h"

#include <algorithm>

namespace quorl::Quorl2Migration {
namespace {

std::string migrationCounts(std::size_t stories, std::size_t epics)
{
    return std::to_string(stories) + " stories · " + std::to_string(epics) + " epics";
}

template <typename Entry>
std::size_t migrationCount(const std::vector<Entry> &entries, bool done, bool imported)
{
    return std::size_t(std::count_if(entries.begin(), entries.end(), [done, imported](const Entry &entry) {
        return entry.done == done && entry.imported == imported;
    }));
}

std::size_t migrationImported(const Survey &survey)
{
    return migrationCount(survey.stories, false, true) + migrationCount(survey.epics, false, true);
}

} // namespace

int toWrite(const Survey &survey)
{
    return int(migrationCount(survey.stories, false, false) + migrationCount(survey.epics, false, false));
}

std::vector<ShownGroup> surveyGroups(const Survey &survey)
{
    ShownGroup project{"A Quorl 2 project",
                       "Its stories and epics are files in " + survey.folder
                           + "/. Quorl 3 keeps them in the project's record: what is open moves to Planning as items, "
                             "and the files are removed.",
                       {}};
    project.rows.push_back({"Open → Planning", migrationCounts(migrationCount(survey.stories, false, false),
                                                               migrationCount(survey.epics, false, false))});
    // Written by an earlier run that could not remove their files: they
    // are not written again, only removed.
    if (migrationImported(survey) > 0)
        project.rows.push_back({"Already imported", migrationCounts(migrationCount(survey.stories, false, true),
                                                                    migrationCount(survey.epics, false, true))
                                                        + " · their files are removed"});
    project.rows.push_back({"Done → removed", migrationCounts(survey.stories.size() - survey.open().size(),
                                                              survey.epics.size() - survey.openEpics().size())});
    if (!survey.attachments.empty())
        project.rows.push_back(
            {"Attachments", std::to_string(survey.attachments.size()) + " · copied beside the record"});
    std::vector<ShownGroup> groups{project};

    ShownGroup before{"Before you start", "Each is a recommendation; the migration still runs.", {}};
    for (const Epic &epic : survey.running())
        before.rows.push_back({"Running epic", epic.title + " · finish it in Quorl 2 first", ShownRow::Tone::warning});
    if (!survey.uncommitted.empty())
        before.rows.push_back({"Uncommitted",
                               std::to_string(survey.uncommitted.size()) + " files in " + survey.folder
                                   + "/ · commit them first; the migration removes them",
                               ShownRow::Tone::warning});
    if (!survey.started().empty())
        before.rows.push_back({"Started",
                               std::to_string(survey.started().size())
                                   + " stories · come in as items; their branches stay",
                               ShownRow::Tone::warning});
    for (const Problem &problem : survey.unreadable)
        before.rows.push_back(
            {"Unreadable", problem.file + " · " + problem.reason + " · stays in place", ShownRow::Tone::problem});
    if (!before.rows.empty())
        groups.push_back(std::move(before));
    return groups;
}

std::string migrateTitle(const Survey &survey)
{
    if (!survey.running().empty() || !survey.uncommitted.empty())
        return "Migrate anyway";
    return "Migrate " + std::to_string(toWrite(survey));
}

ShownGroup reportGroup(const Report &report)
{
    ShownGroup group = report.failed.empty()
                           ? ShownGroup{"Migrated", "The removed files are deletions in git: commit them.", {}}
                           : ShownGroup{"Migrated with problems",
                                        "What failed is still in place; fix it and check again.",
                                        {}};
    group.rows.push_back({"Imported", std::to_string(report.imported.size()) + " items in Planning"});
    group.rows.push_back({"Removed", std::to_string(report.removed.size()) + " files"
                                         + (report.stateRemoved ? " · .quorl/state" : "")});
    if (report.attachments >= 1)
        group.rows.push_back({"Attachments", std::to_string(report.attachments) + " copied"});
    for (const Problem &problem : report.failed)
        group.rows.push_back({"Failed", problem.file + " · " + problem.reason, ShownRow::Tone::problem});
    for (const std::string &path : report.left)
        group.rows.push_back({"Left in place", path});
    return group;
}

std::string projectLine(const std::optional<std::filesystem::path> &project, const std::optional<std::string> &name,
                        const std::string &home)
{
    if (!project)
        return "No project is open";
    std::filesystem::path folder = project->lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::string path = folder.string();
    if (!home.empty())
        for (std::size_t at = path.find(home); at != std::string::npos; at = path.find(home, at + 1))
            path.replace(at, home.size(), "~");
    return (name && !name->empty() ? *name : folder.filename().string()) + " · " + path;
}

} // namespace quorl::Quorl2Migration
