#include "registry/registry_review_state.h"

#include <cctype>

namespace quorl {

namespace {

bool registryReviewPublishing(const RegistryReviewInputs &in)
{
    if (!in.item)
        return false;
    if (!in.item->registryID)
        return true;
    const std::optional<RegistryPattern> &copy = in.remote ? in.remote : in.cached;
    // While a linked pattern's copy loads nothing is known yet: the publish
    // layout shows until the copy arrives, unless loading already failed.
    if (!copy)
        return !in.error;
    if (!in.userId || copy->authorId != *in.userId)
        return false;
    return in.item->version >= copy->version;
}

bool registryReviewChanged(const RegistryReviewInputs &in)
{
    if (!in.item)
        return false;
    if (!in.item->registryID || in.syncState != PatternSyncState::synced)
        return true;
    if (!in.remote)
        return false;
    return in.remote->visibility != in.visibility;
}

bool registryReviewCanPublish(const RegistryReviewInputs &in)
{
    if (!in.userId)
        return false;
    if (!in.item || !in.item->registryID)
        return true;
    if (!in.remote)
        return false;
    return in.remote->authorId == *in.userId;
}

std::string registryReviewHeading(const RegistryReviewInputs &in, bool publishing)
{
    if (!publishing)
        return "Review registry pattern";
    if (!in.item->registryID)
        return "Publish pattern";
    return in.syncState == PatternSyncState::synced ? "Registry copy" : "Publish changes";
}

std::optional<std::string> registryDescriptionWarning(const GovernanceItem &item)
{
    // Only a text with no characters at all counts as missing.
    if (item.summary.empty())
        return "It has no description. Add it under Details first so others can tell what it is.";
    if (item.match.empty())
        return "It has no account of what it applies to. Add it under Details first so others can tell what it is.";
    return std::nullopt;
}

} // namespace

std::string registryVisibilityWords(const std::string &visibility)
{
    std::string words = visibility;
    bool start = true;
    for (char &c : words) {
        if (start && std::islower(static_cast<unsigned char>(c)))
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = std::isspace(static_cast<unsigned char>(c)) != 0;
    }
    return words;
}

RegistryReviewShape registryReviewShape(const RegistryReviewInputs &in)
{
    RegistryReviewShape shape;
    shape.publishing = registryReviewPublishing(in);
    shape.changed = registryReviewChanged(in);
    shape.canPublish = registryReviewCanPublish(in);
    shape.heading = registryReviewHeading(in, shape.publishing);

    if (in.item)
        shape.title = in.item->name;
    else if (in.remote)
        shape.title = in.remote->name;
    if (shape.publishing)
        shape.accountLabel = "Publish to";
    if (in.remote)
        shape.byline = in.remote->authorName + " · Version " + std::to_string(in.remote->version) + " · " +
                       registryVisibilityWords(in.remote->visibility);

    if (shape.publishing) {
        if (in.remote && shape.changed)
            shape.versionLine = "Becomes version " + std::to_string(in.remote->version + 1) + " in the registry.";
        shape.descriptionWarning = registryDescriptionWarning(*in.item);
    } else {
        shape.localColumn = in.item.has_value();
        shape.remoteColumn = in.remote && in.remote->content;
    }

    shape.visibilityPicker = shape.canPublish && in.item;
    shape.visibilityNote = in.visibility == "public"
                               ? "Publishing makes this pattern available to everyone in the Quorl registry."
                               : "Private patterns remain in your account. A paid account may be required.";
    shape.pendingRow = in.pending;
    shape.pendingButtonsEnabled = !in.busy;
    shape.takeNote = in.item && in.remote && !shape.publishing;

    shape.cancelEnabled = !in.busy;
    shape.progress = in.busy;
    shape.website = {in.remote.has_value(), true, "View on website"};
    shape.remove = {in.remote && in.userId && *in.userId == in.remote->authorId, !in.busy, "Delete from registry…"};
    shape.takeOrAdd = {in.remote && !shape.publishing, !in.busy,
                       in.item ? "Take registry version" : "Add to project"};

    const bool mineAnyway = in.remote && in.item && in.item->version < in.remote->version;
    shape.publish.shown = shape.canPublish && in.item && (shape.changed || !shape.publishing);
    shape.publish.title = mineAnyway ? "Publish mine anyway" : "Publish " + in.visibility + " pattern";
    shape.publish.enabled = !in.busy && !in.pending && !(in.item && in.item->registryID && !in.remote);
    return shape;
}

} // namespace quorl
