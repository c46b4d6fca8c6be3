#include "lifecycle/engine/tools/project_setup_tools.h"

#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/scope_links.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "project/ordered_json.h"
#include "record/operations/finding_operations.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/finding.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/surface.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {

namespace {

std::optional<std::string> unlessBlankOptional(const std::optional<std::string> &text)
{
    if (!text || trimmedOfWhitespaceAndLineBreaks(*text).empty())
        return std::nullopt;
    return text;
}

// Tells the agent everything a new surface needs in one go, with a call it
// can copy, and which names would have changed a surface already set.
[[noreturn]] void refuseIncompleteSurface(const std::string &name, std::optional<SurfaceKind> kind, bool lacksKind,
                                          bool lacksTarget, const std::vector<Surface> &surfaces)
{
    static constexpr std::string_view exampleAddress = "http://localhost:3000";
    const std::string lacking = lacksKind && lacksTarget ? "kind and target" : lacksKind ? "kind" : "target";
    const std::string exampleKind = kind ? std::string(rawValue(*kind)) : std::string("browser");
    const bool device = kind == SurfaceKind::phone || kind == SurfaceKind::simulator;
    const std::string exampleTarget = device ? std::string("<device id>") : std::string(exampleAddress);
    std::string sentence = "set_surface: \u2018" + name + "\u2019 is a new surface, so fields needs its " + lacking
                           + " as well: kind is phone, simulator, browser, design or debug; "
                             "target is the device id for a phone or simulator (xcrun simctl list, or the phone's "
                             "UDID) or the URL for a browser or design surface (the dev server's, such as "
                           + std::string(exampleAddress) + "). For example {\"fields\": {\"name\": "
                           + OrderedJSON::quoted(name) + ", \"kind\": " + OrderedJSON::quoted(exampleKind)
                           + ", \"target\": " + OrderedJSON::quoted(exampleTarget) + "}}.";
    if (!surfaces.empty()) {
        sentence += " To change a surface already set, name it exactly: ";
        for (std::size_t index = 0; index < surfaces.size(); ++index)
            sentence += (index ? ", \u2018" : "\u2018") + surfaces[index].name + "\u2019";
        sentence += ".";
    }
    throw QuorlError(sentence);
}

} // namespace

QCoro::Task<JSONValue> setScope(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                ToolArguments arguments)
{
    (void)caller;
    const EngineRecord store = engine->store();
    // Looked up through a copy: the engine may close while a name is found.
    const RecordLookups lookups = engine->lookups();
    std::vector<QUuid> named;
    for (std::string &name : arguments.texts("surfaces")) {
        auto finding = lookups.surface(std::move(name));
        named.push_back((co_await std::move(finding)).id);
    }
    const std::vector<QUuid> surfaces = eachIDOnce(named);
    const std::string name = arguments.text("name");
    const std::optional<ScopeKind> kind = arguments.optionalChoice<ScopeKind>("kind");
    const std::vector<std::string> paths = arguments.texts("paths");
    auto setting = store->perform([name, kind, paths, surfaces](StoreSession &session) {
        Scope scope = quorl::setScope(session, name, kind, paths, surfaces);
        const std::size_t livePaths = pathsOfScope(session, scope.id).size();
        return std::make_pair(std::move(scope), livePaths);
    });
    const auto [scope, livePaths] = co_await std::move(setting);
    co_return ToolResult({{"scope", ToolValue::id(scope.id)},
                          {"kind", ToolValue::text(std::string(rawValue(scope.kind)))},
                          {"paths", ToolValue::count(static_cast<std::int64_t>(livePaths))},
                          {"surfaces", ToolValue::count(static_cast<std::int64_t>(surfaces.size()))}});
}

QCoro::Task<JSONValue> setSurface(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    (void)caller;
    const ToolArguments fields = arguments.object("fields");
    const std::string name = fields.text("name");
    const std::optional<SurfaceKind> kind = fields.optionalChoice<SurfaceKind>("kind");
    const std::optional<std::string> target = fields.optionalText("target");
    const std::optional<std::int64_t> slots = fields.optionalCount("slots");
    const std::optional<std::string> install = fields.optionalText("install_command");
    const std::optional<std::string> stop = fields.optionalText("stop_command");
    const std::optional<bool> remote = fields.optionalFlag("remote");

    const EngineRecord store = engine->store();
    auto listing = store->list<Surface>();
    const std::vector<Surface> surfaces = co_await std::move(listing);
    std::optional<Surface> existing = named(name, surfaces, &Surface::name);
    if (!existing) {
        const bool lacksTarget = !unlessBlankOptional(target);
        if (!kind || lacksTarget)
            refuseIncompleteSurface(name, kind, !kind, lacksTarget, surfaces);
        Surface surface(name, *kind, *target, slots.value_or(1), unlessBlankOptional(install), unlessBlankOptional(stop),
                        remote.value_or(false), std::nullopt, std::nullopt);
        auto inserting = store->insert(std::move(surface));
        const Surface stored = co_await std::move(inserting);
        co_return ToolResult({{"surface", ToolValue::id(stored.id)}, {"created", ToolValue::flag(true)}});
    }
    Surface &surface = *existing;
    if (kind)
        surface.kind = *kind;
    if (target)
        surface.target = *target;
    if (slots)
        surface.slots = *slots;
    if (install)
        surface.installCommand = unlessBlankOptional(install);
    if (stop)
        surface.stopCommand = unlessBlankOptional(stop);
    if (remote)
        surface.remote = *remote;
    auto updating = store->update(surface);
    co_await std::move(updating);
    co_return ToolResult({{"surface", ToolValue::id(surface.id)}, {"created", ToolValue::flag(false)}});
}

QCoro::Task<JSONValue> finding(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments)
{
    const std::string text = trimmedOfWhitespaceAndLineBreaks(arguments.text("what"));
    const std::size_t feed = text.find('\n');
    const std::string what = trimmedOfBlanks(text.substr(0, feed));
    std::optional<std::string> reason;
    if (feed != std::string::npos) {
        std::string rest = oneLine(std::string_view(text).substr(feed + 1));
        if (!rest.empty())
            reason = std::move(rest);
    }
    const std::optional<std::string> given = arguments.optionalText("why");
    const std::string why = given ? *given : reason ? *reason : std::string("Found by the project manager\u2019s checks.");
    const FindingKind kind = arguments.choice<FindingKind>("kind");
    const std::string where = arguments.text("where");
    const QUuid by = caller.id;
    auto recording = engine->store()->perform([kind, what, why, where, by](StoreSession &session) {
        return quorl::recordFinding(session, kind, what, why, where, by);
    });
    const Finding found = co_await std::move(recording);
    co_return ToolResult({{"finding", ToolValue::id(found.id)},
                          {"status", ToolValue::text(std::string(rawValue(found.status)))}});
}

QCoro::Task<JSONValue> findingDone(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments)
{
    (void)caller;
    const EngineRecord store = engine->store();
    auto resolving = engine->lookups().resolveID<Finding>(arguments.text("id"), "finding_done", "id");
    const QUuid id = co_await std::move(resolving);
    auto marking = store->perform([id](StoreSession &session) { return quorl::findingDone(session, id); });
    const Finding done = co_await std::move(marking);
    co_return ToolResult({{"finding", ToolValue::id(done.id)},
                          {"status", ToolValue::text(std::string(rawValue(done.status)))}});
}

} // namespace quorl
