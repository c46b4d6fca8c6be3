#include "project/project_profile.h"

#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "project/ordered_json.h"
#include "project/project_colour.h"
#include "project/project_queue_settings.h"
#include "project/workspace_conventions.h"
#include "record/vocabulary/text_trimming.h"

#include <set>

namespace quorl {

namespace {

std::optional<std::vector<std::string>> settingList(const OrderedJSON *value, const std::string &name)
{
    if (!value || value->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    const auto refuse = [&name] {
        throw QuorlError("The project's " + name + " setting must be a list of convention ids.");
    };
    if (value->kind() != OrderedJSON::Kind::array)
        refuse();
    std::vector<std::string> ids;
    for (const OrderedJSON &element : value->elements()) {
        if (element.kind() != OrderedJSON::Kind::string)
            refuse();
        ids.push_back(element.text());
    }
    return ids;
}

} // namespace

ProjectProfile ProjectProfile::load(const std::filesystem::path &project)
{
    return fromDocument(ProjectQueueSettings::document(project));
}

ProjectProfile ProjectProfile::fromDocument(const OrderedJSON &document)
{
    const OrderedJSON quorl = ProjectQueueSettings::quorlObject(document);
    ProjectProfile profile;
    profile.name = ProjectQueueSettings::settingText(document["name"], "name");
    if (!profile.name)
        profile.name = ProjectQueueSettings::settingText(document["projectName"], "projectName");
    std::optional<std::string> colour = ProjectQueueSettings::settingText(quorl["colour"], "quorl.colour");
    if (!colour)
        colour = ProjectQueueSettings::settingText(document["headerColor"], "headerColor");
    if (colour) {
        profile.colour = projectColour(trimmedOfBlanks(*colour));
        if (!profile.colour)
            throw QuorlError("The project's colour must be a hex colour like #2563eb, not \u2018" + *colour
                             + "\u2019.");
    }
    std::optional<std::vector<std::string>> conventions = settingList(document["conventions"], "conventions");
    if (!conventions)
        conventions = settingList(document["activeConventions"], "activeConventions");
    if (conventions) {
        profile.conventions.emplace();
        for (std::string &id : *conventions)
            if (WorkspaceConventions::contains(id))
                profile.conventions->push_back(std::move(id));
    }
    return profile;
}

void ProjectProfile::validate() const
{
    if (colour && !projectColour(trimmedOfBlanks(*colour)))
        throw QuorlError("A project colour is a hex colour like #2563eb, not \u2018" + *colour + "\u2019.");
    if (!conventions)
        return;
    std::string unknown;
    for (const std::string &id : *conventions)
        if (!WorkspaceConventions::contains(id))
            unknown += (unknown.empty() ? "" : ", ") + id;
    if (!unknown.empty())
        throw QuorlError("Quorl has no convention " + unknown + ".");
    if (std::set<std::string>(conventions->begin(), conventions->end()).size() != conventions->size())
        throw QuorlError("A convention is chosen once.");
}

void ProjectProfile::save(const std::filesystem::path &project, const ProjectProfile &previous) const
{
    validate();
    ProjectQueueSettings::edit(project, [&](OrderedJSON &document) { applyTo(document, previous); });
}

void ProjectProfile::applyTo(OrderedJSON &document, const ProjectProfile &previous) const
{
    if (name != previous.name) {
        const std::string trimmed = name ? trimmedOfWhitespaceAndLineBreaks(*name) : std::string();
        document.set("name", trimmed.empty() ? std::nullopt : std::optional(OrderedJSON::string(trimmed)));
    }
    if (conventions != previous.conventions) {
        std::optional<OrderedJSON> list;
        if (conventions) {
            std::vector<OrderedJSON> ids;
            for (const std::string &id : *conventions)
                ids.push_back(OrderedJSON::string(id));
            list = OrderedJSON::array(std::move(ids));
        }
        document.set("conventions", std::move(list));
    }
    if (colour != previous.colour) {
        OrderedJSON quorl = ProjectQueueSettings::quorlObject(document);
        std::optional<std::string> widened;
        if (colour)
            widened = projectColour(trimmedOfBlanks(*colour));
        quorl.set("colour", widened ? std::optional(OrderedJSON::string(*widened)) : std::nullopt);
        ProjectQueueSettings::setQuorlObject(document, std::move(quorl));
    }
}

} // namespace quorl
