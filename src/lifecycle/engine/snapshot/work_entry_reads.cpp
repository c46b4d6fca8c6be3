#include "lifecycle/engine/snapshot/work_entry_reads.h"

#include "lifecycle/engine/snapshot/work_reads.h"

#include "record/queries/person_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_version.h"
#include "record/setup/finding.h"
#include "record/setup/setup_part.h"
#include "record/store_session.h"
#include "record/types/event.h"
#include "record/types/role_conversation.h"

#include <QString>

#include <algorithm>

namespace quorl {

namespace {

bool isSoon(const Input &input)
{
    return input.kind == InputKind::answer && !input.holdsUp;
}

std::string lowerCased(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

std::string upperCaseID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

bool startsWith(const std::optional<std::string> &text, std::string_view prefix)
{
    return text && text->starts_with(prefix);
}

} // namespace

std::optional<InputChipModel> WorkEntryReads::chip(WorkReads &reads, const std::vector<const Input *> &inputs,
                                                   const IdMap<Surface> &surfaces,
                                                   std::vector<std::string> &missing)
{
    const Input *chosen = nullptr;
    const Input *firstOpen = nullptr;
    for (const Input *input : inputs) {
        if (!input->isOpen())
            continue;
        if (!firstOpen)
            firstOpen = input;
        if (!isSoon(*input)) {
            chosen = input;
            break;
        }
    }
    if (!firstOpen)
        return std::nullopt;
    const bool soon = !chosen;
    if (!chosen)
        chosen = firstOpen;
    if (chosen->kind == InputKind::housekeeping) {
        const std::optional<Finding> finding = reads.finding(chosen->aboutID);
        if (!finding) {
            // A finding removed under an open input is missing data, not a
            // broken record: the entry goes without a chip and the board
            // still loads.
            missing.push_back("The set-up input " + upperCaseID(chosen->id) + " waits on the missing finding "
                              + upperCaseID(chosen->aboutID) + ", so its entry shows no chip.");
            return std::nullopt;
        }
        std::string surface = finding->part ? lowerCased(title(*finding->part)) : finding->what;
        return InputChipModel{InputKind::housekeeping, std::move(surface), chosen->id, false, std::nullopt};
    }
    std::optional<std::string> surface;
    if (chosen->surfaceID) {
        if (const auto found = surfaces.find(*chosen->surfaceID); found != surfaces.end())
            surface = found->second.name;
    }
    return InputChipModel{chosen->kind, std::move(surface), chosen->id, soon, std::nullopt};
}

std::string PlannedReleaseVersions::of(StoreSession &session, const QUuid &releaseID)
{
    if (!m_versions) {
        for (const Release &release : releases(session)) {
            if (!release.isReleased() || !release.version)
                continue;
            const std::optional<ReleaseVersion> parsed = ReleaseVersion::parse(*release.version);
            if (parsed && (!m_greatestReleased || *m_greatestReleased < *parsed))
                m_greatestReleased = parsed;
        }
        m_versions = plannedVersions(session, m_greatestReleased);
    }
    if (const auto found = m_versions->find(releaseID); found != m_versions->end())
        return found->second.description();
    // Not among those read: the store's own answer, or its refusal.
    return plannedVersion(session, releaseID, m_greatestReleased).description();
}

std::optional<EpicReleasePointer> WorkEntryReads::releasePointer(StoreSession &session, const QUuid &epicID,
                                                                 const std::optional<Date> &releasedAt,
                                                                 PlannedReleaseVersions &versions)
{
    const std::optional<Release> holding = releaseHolding(session, epicID);
    if (!holding) {
        if (releasedAt)
            return std::nullopt;
        return EpicReleasePointer::none();
    }
    std::string version = holding->version ? *holding->version : versions.of(session, holding->id);
    if (holding->isReleased())
        return EpicReleasePointer::released(holding->id, std::move(version));
    return EpicReleasePointer::inRelease(holding->id, std::move(version));
}

std::pair<bool, bool> WorkEntryReads::proposalFacts(WorkReads &reads, const Epic &epic)
{
    std::vector<Input> greenLights;
    for (Input &input : inputsAbout(reads.session(), epic.id, false))
        if (input.kind == InputKind::greenLight)
            greenLights.push_back(std::move(input));
    const bool sentBack = !greenLights.empty()
                          && std::none_of(greenLights.begin(), greenLights.end(),
                                          [](const Input &input) { return input.isOpen(); })
                          && greenLights.back().verdict == InputVerdict::sentBack;
    bool plannedHere = !epic.itemID && !epic.tonight;
    if (!plannedHere) {
        const std::vector<Event> events = reads.eventsFor(epic.id);
        plannedHere = std::any_of(events.begin(), events.end(), [](const Event &event) {
            return event.kind == EventKind::verdict
                   && (startsWith(event.detail, "sent_back") || startsWith(event.detail, "stories changed"));
        });
    }
    return {sentBack, plannedHere};
}

std::vector<Stretch> WorkEntryReads::ownStretches(WorkReads &reads, const Epic &epic)
{
    std::vector<QUuid> subjects{epic.id};
    for (const RoleConversation &conversation : reads.conversationsAbout(epic.id))
        subjects.push_back(conversation.id);
    if (epic.coordinatorConversationID
        && std::find(subjects.begin(), subjects.end(), *epic.coordinatorConversationID) == subjects.end())
        subjects.push_back(*epic.coordinatorConversationID);
    std::vector<Stretch> stretches;
    for (const QUuid &subject : subjects) {
        std::vector<Stretch> found = reads.stretchesFor(subject);
        stretches.insert(stretches.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return stretches;
}

} // namespace quorl
