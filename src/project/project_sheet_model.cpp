#include "project/project_sheet_model.h"

#include "core/quorl_error.h"
#include "project/workspace_conventions.h"

#include <QString>

#include <algorithm>

namespace quorl {
namespace fs = std::filesystem;

namespace {

std::string sheetFolderName(const fs::path &project)
{
    fs::path folder = project;
    if (!folder.has_filename())
        folder = folder.parent_path();
    return folder.filename().string();
}

} // namespace

std::optional<ProjectSheetModel::Page> ProjectSheetModel::pageFromRawValue(int value)
{
    if (value < 0 || value > 2)
        return std::nullopt;
    return Page(value);
}

std::string_view ProjectSheetModel::stepLabel(Page page)
{
    switch (page) {
    case Page::name:
        return "Name";
    case Page::conventions:
        return "Conventions";
    case Page::setup:
        return "Set up";
    }
    return "Name";
}

std::set<std::string> ProjectSheetModel::defaultConventions()
{
    return ConventionPresets::ids(ConventionPreset::balanced);
}

ProjectSheetModel::Read ProjectSheetModel::read(const fs::path &project)
{
    try {
        return {ProjectProfile::load(project), {}};
    } catch (...) {
        return {std::nullopt, errorDescription(std::current_exception())};
    }
}


ProjectSheetModel::ProjectSheetModel(fs::path project, Read read, QObject *parent)
    : QObject(parent), m_project(std::move(project))
{
    if (!read.profile) {
        m_saved = ProjectProfile();
        m_name = sheetFolderName(m_project);
        m_conventions = defaultConventions();
        m_error = std::move(read.failure);
        return;
    }
    m_saved = std::move(*read.profile);
    m_existing = m_saved.name.has_value();
    m_name = m_saved.name.value_or(sheetFolderName(m_project));
    m_colour = m_saved.colour;
    if (m_saved.conventions)
        m_conventions = std::set<std::string>(m_saved.conventions->begin(), m_saved.conventions->end());
    else
        m_conventions = defaultConventions();
}

void ProjectSheetModel::setPage(Page page)
{
    m_page = page;
    Q_EMIT changed();
}

void ProjectSheetModel::setName(std::string name)
{
    m_name = std::move(name);
    Q_EMIT changed();
}

void ProjectSheetModel::setColour(std::optional<std::string> colour)
{
    m_colour = std::move(colour);
    Q_EMIT changed();
}

void ProjectSheetModel::setConventions(std::set<std::string> conventions)
{
    m_conventions = std::move(conventions);
    Q_EMIT changed();
}

void ProjectSheetModel::toggleExpanded(const std::string &group)
{
    if (!m_expanded.erase(group))
        m_expanded.insert(group);
    Q_EMIT changed();
}

void ProjectSheetModel::toggle(const std::string &id)
{
    if (!m_conventions.erase(id))
        m_conventions.insert(id);
    Q_EMIT changed();
}

void ProjectSheetModel::setError(std::optional<std::string> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

std::string ProjectSheetModel::shownName() const
{
    const std::string trimmed = QString::fromStdString(m_name).trimmed().toStdString();
    return trimmed.empty() ? sheetFolderName(m_project) : trimmed;
}

std::vector<std::string> ProjectSheetModel::orderedConventions() const
{
    std::vector<std::string> ordered;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        if (m_conventions.contains(convention.id))
            ordered.push_back(convention.id);
    for (const std::string &id : m_saved.conventions.value_or(std::vector<std::string>()))
        if (!WorkspaceConventions::contains(id) && m_conventions.contains(id)
            && std::find(ordered.begin(), ordered.end(), id) == ordered.end())
            ordered.push_back(id);
    return ordered;
}

std::string ProjectSheetModel::count(const ConventionGroup &group) const
{
    const auto chosen = std::count_if(group.items.begin(), group.items.end(),
                                      [this](const std::string &id) { return m_conventions.contains(id); });
    return std::to_string(chosen) + "/" + std::to_string(group.items.size());
}

std::optional<std::string> ProjectSheetModel::save(const fs::path &project, const ProjectProfile &profile,
                                                   const ProjectProfile &previous)
{
    try {
        profile.save(project, previous);
    } catch (...) {
        return errorDescription(std::current_exception());
    }
    return std::nullopt;
}

std::optional<ProjectProfile> ProjectSheetModel::pageProfile() const
{
    switch (m_page) {
    case Page::setup:
        return std::nullopt;
    case Page::name:
        return ProjectProfile{shownName(), m_colour, m_saved.conventions};
    case Page::conventions:
        return ProjectProfile{m_saved.name, m_saved.colour, orderedConventions()};
    }
    return std::nullopt;
}

void ProjectSheetModel::advanced(Page from, const ProjectProfile &profile, std::optional<std::string> failure)
{
    // The file holds the page's part whichever page shows by now; only the
    // page the write was asked from moves on.
    if (!failure && m_page == from)
        m_page = from == Page::name ? Page::conventions : Page::setup;
    written(profile, std::move(failure));
}

void ProjectSheetModel::back()
{
    if (m_page == Page::name)
        return;
    m_page = m_page == Page::setup ? Page::conventions : Page::name;
    Q_EMIT changed();
}

ProjectProfile ProjectSheetModel::wholeProfile() const
{
    return {shownName(), m_colour, orderedConventions()};
}

void ProjectSheetModel::written(const ProjectProfile &profile, std::optional<std::string> failure)
{
    if (failure) {
        setError(std::move(failure));
        return;
    }
    m_saved = profile;
    m_error.reset();
    Q_EMIT changed();
}

void ProjectSheetModel::savedAll(const ProjectProfile &asked, Written result)
{
    if (result.failure) {
        setError(std::move(result.failure));
        return;
    }
    m_saved = result.profile;
    m_error = std::move(result.kept);
    // What the file kept takes the place of what was asked, unless the
    // person has changed that value again meanwhile.
    bool replacing = false;
    if (result.profile.name != asked.name && shownName() == asked.name) {
        m_name = result.profile.name.value_or(sheetFolderName(m_project));
        replacing = true;
    }
    if (result.profile.colour != asked.colour && m_colour == asked.colour) {
        m_colour = result.profile.colour;
        replacing = true;
    }
    if (result.profile.conventions != asked.conventions && orderedConventions() == asked.conventions) {
        m_conventions = result.profile.conventions ? std::set<std::string>(result.profile.conventions->begin(),
                                                                           result.profile.conventions->end())
                                                   : defaultConventions();
        replacing = true;
    }
    if (replacing)
        Q_EMIT replaced();
    Q_EMIT changed();
}

} // namespace quorl
