#include "lifecycle/views/surface_detail.h"

#include "core/quorl_error.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/surfaces_snapshot.h"
#include "platform/browsers/browser_catalog.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/scope.h"
#include "record/types/item.h"
#include "record/types/prototype.h"
#include "record/types/subtask.h"

#include <algorithm>

namespace quorl {

namespace {

const char *const opensInLabel = "Opens in";

bool opensInBrowser(SurfaceKind kind)
{
    return kind == SurfaceKind::browser || kind == SurfaceKind::design || kind == SurfaceKind::debug;
}

// Spaces and tabs only count as no command; a line break is kept as text.
bool blankCommand(const std::optional<std::string> &command)
{
    return !command || command->find_first_not_of(" \t") == std::string::npos;
}

LifecycleFact commandFact(const char *label, const std::optional<std::string> &command)
{
    LifecycleFact fact{label, {}, std::nullopt, true, false, std::nullopt};
    if (blankCommand(command))
        fact.muted = true;
    else
        fact.text = *command;
    return fact;
}

LifecycleFact showsFact(StoreSession &session, const QUuid &surface)
{
    std::vector<std::string> scopes;
    for (const Scope &scope : session.list<Scope>()) {
        const std::vector<Surface> linked = surfacesOfScope(session, scope.id);
        if (std::any_of(linked.begin(), linked.end(), [&](const Surface &each) { return each.id == surface; }))
            scopes.push_back(scope.name);
    }
    std::sort(scopes.begin(), scopes.end());
    std::vector<std::string> parts;
    if (!scopes.empty()) {
        std::string touching = "Subtasks touching ";
        for (std::size_t index = 0; index < scopes.size(); ++index)
            touching += (index ? " \u00b7 " : "") + scopes[index];
        parts.push_back(std::move(touching));
    }
    const std::vector<Prototype> prototypes = session.list<Prototype>();
    if (std::any_of(prototypes.begin(), prototypes.end(),
                    [&](const Prototype &prototype) { return prototype.surfaceID == surface; }))
        parts.emplace_back("prototypes");
    LifecycleFact fact{"Shows", {}, std::nullopt, false, parts.empty(), std::nullopt};
    for (std::size_t index = 0; index < parts.size(); ++index)
        fact.text += (index ? " \u00b7 " : "") + parts[index];
    return fact;
}

std::vector<LifecycleFact> factsOf(StoreSession &session, const Surface &surface)
{
    std::vector<LifecycleFact> facts;
    facts.push_back({surfaceTargetLabel(surface.kind), surface.target, std::nullopt,
                     surface.kind != SurfaceKind::simulator, false, std::nullopt});
    // The browser's name is filled in on the main thread, where the catalog lives.
    if (opensInBrowser(surface.kind))
        facts.push_back({opensInLabel, {}, std::nullopt, false, false, std::nullopt});
    facts.push_back(commandFact("Install", surface.installCommand));
    facts.push_back(commandFact("Stop", surface.stopCommand));
    facts.push_back(showsFact(session, surface.id));
    if (surface.remote)
        facts.push_back({"Remote", "QuorlRemote \u00b7 verdicts from the phone", std::nullopt, false, false,
                         std::nullopt});
    facts.push_back({"Slots", std::to_string(surface.slots), std::nullopt, false, false, std::nullopt});
    return facts;
}

std::string durationOf(const Show &show, double wait)
{
    if (!show.verdictAt)
        return "\u2014";
    const double taken = std::max(0.0, LifecycleClock::seconds(show.shownAt, *show.verdictAt) - wait);
    std::string text = LifecycleClock::span(taken, false);
    if (wait >= 60)
        text += " \u00b7 slot " + LifecycleClock::span(wait, false);
    return text;
}

std::vector<LifecycleRunLine> surfaceRunLines(StoreSession &session, const Surface &surface, Date now)
{
    const std::vector<Show> latest = showsOnSurface(session, surface.id, SurfaceDetail::shownLines);
    std::vector<ShowTimes> times;
    times.reserve(latest.size());
    for (const Show &show : latest)
        times.push_back(ShowTimes::of(show));
    const std::map<QUuid, double> waits = SurfaceQueue::waits(times, surface.slots, now);
    std::vector<LifecycleRunLine> lines;
    for (const Show &show : latest) {
        const std::optional<Item> story = session.fetch<Item>(show.storyID);
        if (!story)
            throw QuorlError("A show names a story the record does not have.");
        LifecycleRunLine line;
        line.id = show.id;
        line.when = LifecycleClock::when(show.shownAt, now);
        line.title = story->title;
        if (show.subtaskID) {
            const std::optional<Subtask> subtask = session.fetch<Subtask>(*show.subtaskID);
            if (!subtask)
                throw QuorlError("A show names a missing subtask.");
            line.detail = subtask->what;
        } else {
            line.detail = story->isStory() ? "Build" : "Prototype";
        }
        const auto wait = waits.find(show.id);
        line.duration = durationOf(show, wait == waits.end() ? 0 : wait->second);
        line.result = showResult(show.verdict);
        line.tone = showTone(show.verdict);
        lines.push_back(std::move(line));
    }
    return lines;
}

SurfaceDetail readSurfaceDetail(StoreSession &session, const QUuid &id, Date now)
{
    SurfaceLoad load = surfaceLoad(session, id);
    std::vector<LifecycleFact> facts = factsOf(session, load.surface);
    std::vector<LifecycleRunLine> shows = surfaceRunLines(session, load.surface, now);
    std::vector<LeanStory> showing = SurfacesSnapshot::lines(session, load.showing, true, now);
    std::vector<LeanStory> queued = SurfacesSnapshot::lines(session, load.queued, false, now);
    return SurfaceDetail{std::move(load.surface), std::move(facts), std::move(showing), std::move(queued),
                         std::move(shows)};
}

} // namespace

const char *surfaceTargetLabel(SurfaceKind kind)
{
    switch (kind) {
    case SurfaceKind::phone:
        return "Device";
    case SurfaceKind::simulator:
        return "Runtime";
    default:
        return "URL";
    }
}

LifecycleRunLine::Tone showTone(const std::optional<ShowVerdict> &verdict)
{
    if (!verdict)
        return LifecycleRunLine::Tone::waiting;
    switch (*verdict) {
    case ShowVerdict::approved:
        return LifecycleRunLine::Tone::good;
    case ShowVerdict::sentBack:
        return LifecycleRunLine::Tone::bad;
    case ShowVerdict::directionRight:
        return LifecycleRunLine::Tone::blue;
    case ShowVerdict::redirect:
        return LifecycleRunLine::Tone::warn;
    }
    return LifecycleRunLine::Tone::plain;
}

std::string showResult(const std::optional<ShowVerdict> &verdict)
{
    if (!verdict)
        return "waiting";
    switch (*verdict) {
    case ShowVerdict::approved:
        return "approved";
    case ShowVerdict::sentBack:
        return "sent back";
    case ShowVerdict::directionRight:
        return "direction";
    case ShowVerdict::redirect:
        return "redirect";
    }
    return {};
}

QCoro::Task<SurfaceDetail> SurfaceDetail::load(QUuid surface, std::shared_ptr<ProjectStore> store, Date now,
                                               const BrowserCatalog &catalog)
{
    auto reading = store->perform([surface, now](StoreSession &session) { return readSurfaceDetail(session, surface, now); });
    SurfaceDetail detail = co_await std::move(reading);
    std::optional<BrowserChoice> choice;
    if (detail.surface.browser)
        choice = BrowserChoice{*detail.surface.browser, detail.surface.browserProfile};
    for (LifecycleFact &fact : detail.facts)
        if (fact.label == opensInLabel)
            fact.text = catalog.label(choice);
    co_return detail;
}

} // namespace quorl
