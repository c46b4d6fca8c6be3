#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"
#include "project/project_sheet_model.h"

namespace quorl {
namespace fs = std::filesystem;

namespace {

// The profile the file holds now; none when its profile keys do not read,
// which leaves the write to overwrite them as it always has.
std::optional<ProjectProfile> profileNow(const OrderedJSON &document)
{
    try {
        return ProjectProfile::fromDocument(document);
    } catch (const QuorlError &) {
        return std::nullopt;
    }
}

std::string keptSentence(const std::vector<std::string> &fields)
{
    std::string named;
    for (std::size_t index = 0; index < fields.size(); ++index)
        named += (index == 0 ? "" : index + 1 == fields.size() ? " and " : ", ") + fields[index];
    return "Another program changed the project's " + named
           + " in its settings file while this window showed it, so Quorl kept that change and shows it here in "
             "place of yours. Make your change again to save it.";
}

} // namespace

ProjectSheetModel::Written ProjectSheetModel::saveKeepingOthers(const fs::path &project,
                                                                const ProjectProfile &profile,
                                                                const ProjectProfile &previous)
{
    Written result{profile, std::nullopt, std::nullopt};
    std::vector<std::string> kept;
    try {
        profile.validate();
        ProjectQueueSettings::edit(project, [&](OrderedJSON &document) {
            // Run again on what another program wrote, so start afresh.
            result.profile = profile;
            kept.clear();
            ProjectProfile base = previous;
            const std::optional<ProjectProfile> now = profileNow(document);
            // A value another program changed stays as it left it: taken
            // for the page when the page did not change it, and said when
            // the page had changed it to something else.
            const auto keep = [&]<typename Value>(Value ProjectProfile::*field, const char *name) {
                if (!now || (*now).*field == previous.*field || (*now).*field == profile.*field)
                    return;
                if (profile.*field != previous.*field)
                    kept.push_back(name);
                result.profile.*field = (*now).*field;
                base.*field = (*now).*field;
            };
            keep(&ProjectProfile::name, "name");
            keep(&ProjectProfile::colour, "colour");
            keep(&ProjectProfile::conventions, "conventions");
            result.profile.applyTo(document, base);
        });
    } catch (...) {
        result.failure = errorDescription(std::current_exception());
        return result;
    }
    if (!kept.empty())
        result.kept = keptSentence(kept);
    return result;
}

} // namespace quorl
