#include "lifecycle/engine/tools/test_catalogue_tools.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/scope_links.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_paths.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

#include <memory>

namespace quorl {

namespace {

bool testFieldHoldsLineBreak(const std::string &text)
{
    const QString wide = QString::fromStdString(text);
    for (const QChar c : wide)
        if (c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028)
            || c == QChar(0x2029))
            return true;
    return false;
}

// A path as text with empty and "." components dropped and ".." folded;
// ".." above the root stays at the root, as the file system does.
std::string standardised(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string text;
    for (const std::string &part : parts)
        text += "/" + part;
    return text.empty() ? std::string("/") : text;
}

ToolResult::Member statusOf(const ProjectTest &test)
{
    return {"status", ToolValue::text(std::string(rawValue(test.status)))};
}

} // namespace

namespace {

// The test's folder as stored, relative to the caller's checkout `base`;
// none for the checkout itself. Judged by name and then where its links
// lead: every gate runs the test in its own checkout, so one that leaves
// it, by ".." or through a link, would prove another tree. Touches the
// disk.
std::optional<std::string> testFolderIn(const std::optional<std::string> &cwd, const std::string &base)
{
    if (!cwd)
        return std::nullopt;
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(*cwd);
    if (trimmed.empty() || trimmed == ".")
        return std::nullopt;
    const bool absolute = trimmed.starts_with("/");
    std::string folder = trimmed;
    if (!absolute && folder.starts_with("./"))
        folder.erase(0, 2);
    const std::string path = standardised(absolute ? trimmed : base + "/" + folder);
    const std::string inside = base == "/" ? base : base + "/";
    const std::string outside = "propose_test: cwd " + trimmed + " is outside your checkout (" + base
                                + "). Give it relative to the project root, such as apps/ios: every gate runs the "
                                  "test in its own checkout.";
    if (path != base && !path.starts_with(inside))
        throw QuorlError(outside);
    requireToolPathWithin(base, absolute ? trimmed : folder, {base}, AreaHolds::itselfOrInside,
                          [&outside](const std::filesystem::path &target) {
                              return outside + " It leads to " + target.string() + ".";
                          });
    // Kept folded, so that no ".." after a link is ever taken from where
    // the link leads.
    if (path == base)
        return absolute ? std::nullopt : std::optional<std::string>(std::string());
    return path.substr(inside.size());
}

} // namespace

std::optional<std::string> testDirectory(const LifecycleEngine &engine, const std::optional<std::string> &cwd,
                                         const LifecycleCaller &caller)
{
    return testFolderIn(cwd, standardised(caller.cwd ? caller.cwd->string() : engine.project().string()));
}

QCoro::Task<JSONValue> proposeTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments)
{
    const std::string name = trimmedOfWhitespaceAndLineBreaks(arguments.text("name"));
    const std::string kind =
        QString::fromStdString(trimmedOfWhitespaceAndLineBreaks(arguments.text("kind"))).toLower().toStdString();
    const std::string command = trimmedOfWhitespaceAndLineBreaks(arguments.text("command"));
    const std::string proves = trimmedOfWhitespaceAndLineBreaks(arguments.text("proves"));
    if (testFieldHoldsLineBreak(name))
        throw QuorlError("propose_test: name must be one line.");
    const EngineRecord store = engine->store();
    auto resolving = scopeIDs(engine, arguments.optionalTexts("scopes").value_or(std::vector<std::string>{}));
    const std::vector<QUuid> scopes = co_await std::move(resolving);
    const std::optional<std::int64_t> atOnce = arguments.optionalWhole("at_once");
    if (atOnce && *atOnce < 1)
        throw QuorlError("propose_test: at_once is how many runs may go at the same time, one or more.");
    auto folderAt = std::make_shared<std::optional<std::string>>();
    auto placing
        = runInBackground([folderAt, cwd = arguments.optionalText("cwd"),
                           base = standardised(caller.cwd ? caller.cwd->string() : engine->project().string())] {
              *folderAt = testFolderIn(cwd, base);
          });
    co_await std::move(placing);
    const std::optional<std::string> folder = *folderAt;
    ProjectTest test(name, kind, command, proves, TestStatus::discovered, std::nullopt, folder, std::nullopt,
                     LifecycleEngine::title(caller.role, false), atOnce);
    auto proposing = store->perform([test = std::move(test), scopes](StoreSession &session) {
        return quorl::proposeTest(session, test, scopes);
    });
    const ProjectTest stored = co_await std::move(proposing);
    const std::string note = caller.role == ConversationRole::projectManager
                                 ? "Approve it with approve_test once it has run green, or the person approves it on "
                                   "Tests."
                                 : "The person, or the project manager, approves it on Tests; until then no gate runs "
                                   "it, so run it yourself meanwhile.";
    std::optional<ToolValue> storedFolder;
    if (stored.cwd)
        storedFolder = ToolValue::text(*stored.cwd);
    co_return ToolResult({{"test", ToolValue::id(stored.id)},
                          statusOf(stored),
                          {"scopes", ToolValue::count(static_cast<std::int64_t>(scopes.size()))},
                          {"cwd", storedFolder},
                          {"note", ToolValue::text(note)}});
}

QCoro::Task<JSONValue> approveTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments)
{
    const EngineRecord store = engine->store();
    auto resolving
        = engine->lookups().resolveID<ProjectTest>(arguments.text("test"), "approve_test", arguments.name("test"));
    const QUuid id = co_await std::move(resolving);
    auto naming = scopeIDs(engine, arguments.texts("scopes"));
    const std::vector<QUuid> scopes = co_await std::move(naming);
    const std::optional<std::int64_t> atOnce = arguments.optionalWhole("at_once");
    if (atOnce && *atOnce < 1)
        throw QuorlError("approve_test: at_once is how many runs may go at the same time, one or more.");
    const std::string proves = arguments.text("proves");
    const std::string addedBy = LifecycleEngine::title(caller.role, false);
    const std::vector<QUuid> linked = eachIDOnce(scopes);
    auto approving = store->perform([id, proves, linked, addedBy, atOnce](StoreSession &session) {
        return quorl::approveTest(session, id, proves, linked, addedBy, atOnce);
    });
    const ProjectTest test = co_await std::move(approving);
    co_return ToolResult({{"test", ToolValue::id(test.id)},
                          statusOf(test),
                          {"scopes", ToolValue::count(static_cast<std::int64_t>(scopes.size()))}});
}

QCoro::Task<JSONValue> retireTest(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    (void)caller;
    const EngineRecord store = engine->store();
    auto resolving
        = engine->lookups().resolveID<ProjectTest>(arguments.text("test"), "retire_test", arguments.name("test"));
    const QUuid id = co_await std::move(resolving);
    auto retiring = store->perform([id](StoreSession &session) { return quorl::retireTest(session, id); });
    const ProjectTest test = co_await std::move(retiring);
    co_return ToolResult({{"test", ToolValue::id(test.id)}, statusOf(test)});
}

} // namespace quorl
