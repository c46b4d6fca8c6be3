#include "lifecycle/engine/tools/service_tools.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/notification_hub.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/text/quoted_text.h"
#include "core/text/search_fold.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_labels.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_paths.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/sql_value.h"
#include "record/uuid_text.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/service_liveness.h"
#include "workspace/workspace_process.h"
#include "workspace/workspace_worktrees.h"

#include <QString>
#include <QUrl>

#include <cmath>

namespace quorl {

namespace fs = std::filesystem;

namespace {

const char *const servicesChanged = "quorl.servicesChanged";

std::string trimmed(const std::optional<std::string> &text)
{
    return text ? trimmedOfWhitespaceAndLineBreaks(*text) : std::string();
}

std::optional<std::string> present(std::string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

bool holdsLineBreak(const std::string &text)
{
    for (const char32_t scalar : QString::fromStdString(text).toUcs4())
        if (isLineBreak(scalar))
            return true;
    return false;
}

// The path with "." and ".." steps resolved and no trailing "/".
std::string standardisedPath(const fs::path &path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

std::string serviceSlug(const std::string &name)
{
    QString result;
    for (const char32_t scalar : QString::fromStdString(name).toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(scalar))
            result.append(QString::fromUcs4(&scalar, 1));
        else if (!result.isEmpty() && !result.endsWith(u'-'))
            result.append(u'-');
    }
    while (result.endsWith(u'-'))
        result.chop(1);
    return result.isEmpty() ? std::string("service") : result.toStdString();
}

std::string id8(const QUuid &id)
{
    return storedUUID(id).substr(0, 8);
}

// A ports entry: the decimal text of a number's whole part, or a text as
// it is; none for any other kind of value, and for a number no port text
// could come from.
std::optional<std::string> portEntry(const JSONValue &value)
{
    if (value.kind() == JSONValue::Kind::string)
        return value.string();
    if (value.kind() != JSONValue::Kind::number)
        return std::nullopt;
    const double number = *value.number();
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return std::to_string(static_cast<long long>(std::trunc(number)));
}

// The "ports" and "port" arguments joined with ","; none without ports.
std::optional<std::string> portsText(const ToolArguments &arguments)
{
    std::vector<std::string> entries;
    const JSONValue &ports = arguments.raw("ports");
    if (ports.kind() == JSONValue::Kind::array) {
        for (const JSONValue &element : ports.array()) {
            const auto entry = portEntry(element);
            if (!entry)
                throw QuorlError("register_service: ports must be numbers.");
            entries.push_back(*entry);
        }
    } else if (!ports.isNull()) {
        const auto entry = portEntry(ports);
        if (!entry)
            throw QuorlError("register_service: ports must be a list of numbers.");
        entries.push_back(*entry);
    }
    if (const auto port = arguments.optionalWhole("port"))
        entries.push_back(std::to_string(*port));
    std::string text;
    for (const std::string &entry : entries) {
        // White space is trimmed, line breaks are kept.
        const std::string piece = trimmedOfLineSpace(QString::fromStdString(entry)).toStdString();
        if (!piece.empty())
            text += (text.empty() ? "" : ",") + piece;
    }
    if (text.empty())
        return std::nullopt;
    if (Service::portNumbers(text).empty())
        throw QuorlError("register_service: ports " + inQuotes(text) + " names no port numbers.");
    return text;
}

fs::path serviceLog(const LifecycleEngine &engine, const Service &service)
{
    return engine.store()->url().parent_path() / "logs" / "services"
        / (serviceSlug(service.name) + "-" + id8(service.id) + ".log");
}

} // namespace

void LifecycleEngine::postServicesChanged() const
{
    if (AppModel *model = m_model.data())
        model->services().hub.post(servicesChanged, nullptr);
}

QCoro::Task<std::optional<Environment>> LifecycleEngine::environment(fs::path containing)
{
    const std::string folder = standardisedPath(containing);
    const EngineRecord store = m_store;
    auto reading = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    std::vector<Environment> live = co_await std::move(reading);
    std::optional<Environment> innermost;
    for (Environment &environment : live) {
        const std::string path = standardisedPath(environment.path);
        const bool contains = folder == path || folder.starts_with(path == "/" ? path : path + "/");
        if (contains && (!innermost || environment.path.size() > innermost->path.size()))
            innermost = std::move(environment);
    }
    co_return innermost;
}

QCoro::Task<std::optional<std::string>> LifecycleEngine::foreignService(EngineRecord store, std::int64_t pid,
                                                                        std::optional<QUuid> environmentID)
{
    fs::path folder = m_project;
    std::vector<std::int64_t> agents;
    if (AppModel *model = m_model.data())
        for (const RPCConnection *connection : {&model->codex(), &model->claude()})
            if (const std::optional<std::int64_t> agent = connection->processID())
                agents.push_back(*agent);
    if (environmentID) {
        auto fetching = store->fetch<Environment>(*environmentID);
        const std::optional<Environment> environment = co_await std::move(fetching);
        if (environment)
            folder = environment->path;
    }
    if (pid <= 0 || pid > INT32_MAX)
        co_return std::string("names no process");
    co_return ServiceLiveness::foreignReason(static_cast<pid_t>(pid), folder, agents);
}

QCoro::Task<JSONValue> registerService(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments)
{
    const std::string name = trimmedOfWhitespaceAndLineBreaks(arguments.text("name"));
    const std::string command = trimmedOfWhitespaceAndLineBreaks(arguments.text("command"));
    if (holdsLineBreak(name))
        throw QuorlError("register_service: name must be one line.");
    const fs::path base = caller.cwd ? *caller.cwd : engine->project();
    const std::string cwdText = trimmed(arguments.optionalText("cwd"));
    const std::string cwd = standardisedPath(cwdText.empty() ? base : base / cwdText);
    std::error_code error;
    if (!fs::is_directory(cwd, error))
        throw QuorlError("register_service: cwd " + cwd + " is not a directory.");
    // Quorl runs the service's stop command there later, so the folder is
    // judged where its links lead.
    auto working = projectWorkFolders(engine->store(), engine->project());
    std::vector<fs::path> workFolders = co_await std::move(working);
    auto judging = toolPathWithin(base, cwdText, std::move(workFolders), AreaHolds::itselfOrInside,
                                  [cwd](const fs::path &target) {
                                      return "register_service: cwd " + cwd + " leads to " + target.string()
                                             + ", outside the project and its worktrees; a service runs in one of "
                                               "them or a folder inside it.";
                                  });
    co_await std::move(judging);
    std::optional<std::string> ports = portsText(arguments);
    std::optional<std::string> url = present(trimmed(arguments.optionalText("url")));
    if (url) {
        const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme().isEmpty())
            throw QuorlError("register_service: url " + inQuotes(*url) + " is not a URL.");
    }
    std::optional<std::string> stopCommand = present(trimmed(arguments.optionalText("stop_command")));
    const std::optional<std::int64_t> pid = arguments.optionalWhole("pid");
    if (pid && *pid == 0)
        throw QuorlError("register_service: pid must be above zero.");

    const EngineRecord store = engine->store();
    std::optional<Environment> environment = co_await engine->environment(cwd);
    // A pid that names no live process now is judged when it is signalled.
    if (pid && *pid <= INT32_MAX && ServiceLiveness::alive(static_cast<pid_t>(*pid))) {
        auto judging
            = engine->foreignService(store, *pid, environment ? std::optional<QUuid>(environment->id) : std::nullopt);
        const std::optional<std::string> foreign = co_await std::move(judging);
        if (foreign)
            throw QuorlError("register_service: pid " + std::to_string(*pid) + " " + *foreign
                             + "; Quorl stops only a process that runs inside the service's environment.");
    }

    // An earlier registration of the same name and folder is replaced; its
    // process is stopped first, so it does not run on unseen.
    std::vector<Service> running = co_await store->runningServices();
    for (Service &earlier : running) {
        if (earlier.name != name || earlier.cwd != cwd)
            continue;
        try {
            co_await engine->stopService(std::move(earlier));
        } catch (...) {
            // A stop command that cannot run must not block the new
            // registration, which records the earlier one stopped anyway.
        }
    }

    Service service(caller.id, environment ? std::optional<QUuid>(environment->id) : std::nullopt, name, command, cwd,
                    ports, url, pid, stopCommand, std::nullopt, unstamped, std::nullopt);
    service.logPath = serviceLog(*engine, service).string();
    Service stored = co_await store->registerService(std::move(service));
    engine->postServicesChanged();

    const std::string id = storedUUID(stored.id);
    co_return ToolResult{
        {"service_id", ToolValue::text(id)},
        {"name", ToolValue::text(stored.name)},
        {"cwd", ToolValue::text(stored.cwd)},
        {"ports", stored.ports ? std::optional(ToolValue::text(*stored.ports)) : std::nullopt},
        {"url", stored.url ? std::optional(ToolValue::text(*stored.url)) : std::nullopt},
        {"environment", environment ? std::optional(ToolValue::count(environment->index)) : std::nullopt},
        {"log_path", ToolValue::text(stored.logPath.value_or(""))},
        {"note", ToolValue::text("The person sees this on Services; Quorl stops it when its worktree closes. When you "
                                 "stop it yourself, or want Quorl to, call unregister_service with service_id "
                                 + id + " (or name " + inQuotes(stored.name) + ").")},
    };
}

namespace {

// The service an agent means by service_id (an id or its prefix) or by
// name; running ones beat stopped ones, the caller's own beat others'.
QCoro::Task<Service> namedService(std::shared_ptr<LifecycleEngine> engine, ToolArguments arguments,
                                  LifecycleCaller caller)
{
    const std::string &tool = arguments.tool();
    const EngineRecord store = engine->store();
    const std::vector<Service> all = co_await store->list<Service>();
    std::vector<Service> running;
    std::copy_if(all.begin(), all.end(), std::back_inserter(running), [](const Service &s) { return s.isRunning(); });
    const std::string runningListing = listing(labelled(running), "running service");

    const std::string id = trimmed(arguments.optionalText("service_id"));
    std::string name = trimmed(arguments.optionalText("name"));
    if (id.empty() && name.empty())
        throw QuorlError(tool
                         + " needs service_id (the id register_service returned, or its first 8 characters) or name "
                           "(as registered)."
                         + runningListing);
    if (!id.empty()) {
        const std::string lowered = loweredIDText(id);
        const bool someStart = std::any_of(all.begin(), all.end(), [&](const Service &s) {
            return storedUUID(s.id).starts_with(lowered);
        });
        if (uuidFromText(id) || (isIDPrefix(lowered) && someStart)) {
            const RecordLookups lookups = engine->lookups();
            const QUuid resolved = co_await lookups.resolveID<Service>(id, tool, "service_id");
            co_return co_await lookups.require<Service>(resolved);
        }
        name = id;
    }

    const QString wanted = searchFolded(name);
    std::vector<Service> matches;
    std::copy_if(all.begin(), all.end(), std::back_inserter(matches),
                 [&](const Service &s) { return searchFolded(s.name) == wanted; });
    if (std::any_of(matches.begin(), matches.end(), [](const Service &s) { return s.isRunning(); }))
        std::erase_if(matches, [](const Service &s) { return !s.isRunning(); });
    const auto own = [&](const Service &s) { return s.conversationID == caller.id; };
    if (matches.size() > 1 && std::any_of(matches.begin(), matches.end(), own))
        std::erase_if(matches, [&](const Service &s) { return !own(s); });
    if (matches.size() > 1 && !matches.front().isRunning()) {
        const Service *latest = &matches.front();
        for (const Service &match : matches)
            if (match.startedAt > latest->startedAt)
                latest = &match;
        co_return *latest;
    }
    if (matches.empty())
        throw QuorlError(tool + ": no service has the id or name " + inQuotes(name) + "." + runningListing
                         + " Give the service_id register_service returned (its first 8 characters are enough) or "
                           "the name it was registered with.");
    if (matches.size() > 1)
        throw QuorlError(tool + ": " + std::to_string(matches.size()) + " running services are named " + inQuotes(name)
                         + "; give the service_id of one:" + candidates(labelled(matches)) + ".");
    co_return matches.front();
}

} // namespace

// The stop command gets the environment agents get, without git's
// variables, so no billing key or repository override reaches a command
// an agent wrote.
std::map<std::string, std::string> LifecycleEngine::stopCommandEnvironment() const
{
    std::map<std::string, std::string> environment;
    if (AppModel *model = m_model.data())
        environment = model->environment();
    else
        environment = {{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"LC_ALL", "C.UTF-8"}};
    std::erase_if(environment, [](const auto &entry) { return entry.first.starts_with("GIT_"); });
    return environment;
}

QCoro::Task<std::optional<std::string>> LifecycleEngine::stopService(Service service)
{
    return stopService(m_store, std::move(service));
}

QCoro::Task<std::optional<std::string>> LifecycleEngine::stopService(EngineRecord store, Service service)
{
    std::optional<std::string> message;
    if (service.stopCommand) {
        const fs::path log = store->url().parent_path() / "logs" / "services" / ("stop-" + id8(service.id) + ".log");
        std::map<std::string, std::string> environment = stopCommandEnvironment();
        const std::string shell = WorkspaceWorktrees::shell(environment);
        std::vector<std::string> arguments{"-lc", *service.stopCommand};
        auto running = WorkspaceProcess::run(shell, std::move(arguments), service.cwd, std::move(environment), log,
                                             60, 5, 900);
        const WorkspaceProcess::Run run = co_await std::move(running);
        if (run.failed())
            message = "The stop command of " + inQuotes(service.name) + " failed; log at " + log.string() + ".";
    } else if (service.pid) {
        message = co_await terminateRecorded(store, service);
    } else if (service.conversationID) {
        const std::optional<bool> answers = co_await ServiceLiveness::probe(service);
        if (answers.value_or(false))
            message = inQuotes(service.name) + " has no pid or stop command; it may still be running.";
    }
    co_await store->stopService(service.id);
    postServicesChanged();
    co_return message;
}

// Signals the recorded pid only when it still names the process the
// record knew; why not, or that it would not stop, as a message.
QCoro::Task<std::optional<std::string>> LifecycleEngine::terminateRecorded(EngineRecord store, Service service)
{
    const std::int64_t pid = *service.pid;
    const std::string named = inQuotes(service.name) + " (pid " + std::to_string(pid) + ")";
    if (pid <= 0 || pid > INT32_MAX || !ServiceLiveness::alive(static_cast<pid_t>(pid)))
        co_return std::nullopt;
    switch (ServiceLiveness::signalling(pid, service.updatedAt)) {
    case ServiceLiveness::Signalling::refused:
        co_return named + " names Quorl itself or the system, so Quorl sent it no signal.";
    case ServiceLiveness::Signalling::reused:
        co_return named + " now names a process that started after it was recorded, so Quorl sent it no signal; "
                          "the service is marked stopped.";
    case ServiceLiveness::Signalling::allowed:
        break;
    }
    auto judging = foreignService(store, pid, service.environmentID);
    if (const std::optional<std::string> foreign = co_await std::move(judging))
        co_return named + " " + *foreign + ", so Quorl sent it no signal; the service is marked stopped.";
    if (!co_await ServiceLiveness::terminate(static_cast<pid_t>(pid), clock()))
        co_return named + " did not stop.";
    co_return std::nullopt;
}

QCoro::Task<LifecycleEngine::ServicesStopped> LifecycleEngine::stopServices(EngineRecord store, Environment before)
{
    ServicesStopped result;
    std::vector<Service> running = co_await store->runningServices(before.id, standardisedPath(before.path));
    for (Service &service : running) {
        const std::string name = service.name;
        const std::optional<std::string> message = co_await stopService(store, std::move(service));
        if (message)
            result.left.push_back(*message);
        else
            result.stopped.push_back(name);
    }
    co_return result;
}

QCoro::Task<JSONValue> unregisterService(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                         ToolArguments arguments)
{
    Service service = co_await namedService(engine, arguments, caller);
    const QUuid id = service.id;
    const std::string name = service.name;
    std::optional<std::string> note;
    if (service.isRunning()) {
        note = co_await engine->stopService(std::move(service));
    } else {
        note = inQuotes(name) + " was already recorded as stopped.";
        const std::int64_t pid = service.pid.value_or(0);
        if (pid > 0 && pid <= INT32_MAX && ServiceLiveness::alive(static_cast<pid_t>(pid))) {
            const std::string number = std::to_string(pid);
            switch (ServiceLiveness::signalling(pid, service.updatedAt)) {
            case ServiceLiveness::Signalling::refused:
                *note += " Its pid " + number + " names Quorl itself or the system, so Quorl sent it no signal.";
                break;
            case ServiceLiveness::Signalling::reused:
                *note += " Its pid " + number + " now names a process that started after it was recorded, so "
                                                "Quorl sent it no signal.";
                break;
            case ServiceLiveness::Signalling::allowed: {
                auto judging = engine->foreignService(engine->store(), pid, service.environmentID);
                const std::optional<std::string> foreign = co_await std::move(judging);
                if (foreign)
                    *note += " Its pid " + number + " " + *foreign + ", so Quorl sent it no signal.";
                else if (co_await ServiceLiveness::terminate(static_cast<pid_t>(pid), engine->clock()))
                    *note += " Its pid " + number + " was still alive and is now stopped.";
                else
                    *note += " Its pid " + number + " is still alive and would not stop.";
                break;
            }
            }
        }
    }
    co_return ToolResult{
        {"service_id", ToolValue::text(storedUUID(id))},
        {"name", ToolValue::text(name)},
        {"stopped", ToolValue::flag(true)},
        {"note", note ? std::optional(ToolValue::text(*note)) : std::nullopt},
    };
}

QCoro::Task<JSONValue> serviceStarted(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    (void)caller;
    const QUuid id = arguments.id("service_id");
    const std::optional<std::int64_t> pid = arguments.optionalWhole("pid");
    if (!pid || *pid == 0)
        throw QuorlError("service_started: pid must be above zero.");
    std::optional<std::string> logPath = arguments.optionalText("log_path");
    const EngineRecord store = engine->store();
    // The Services page opens the log only from these folders; an agent
    // hears at once that one elsewhere would not be shown.
    if (logPath) {
        auto working = projectWorkFolders(store, engine->project());
        std::vector<fs::path> logFolders = co_await std::move(working);
        logFolders.push_back(store->url().parent_path() / "logs");
        auto judging = toolPathWithin(engine->project(), *logPath, std::move(logFolders), AreaHolds::inside,
                                      [given = *logPath](const fs::path &target) {
                                          return "service_started: log_path " + given + " leads to " + target.string()
                                                 + ", outside the project, its worktrees and its logs folder.";
                                      });
        co_await std::move(judging);
    }
    auto fetching = store->fetch<Service>(id);
    const std::optional<Service> known = co_await std::move(fetching);
    if (known && known->isRunning() && *pid <= INT32_MAX && ServiceLiveness::alive(static_cast<pid_t>(*pid))) {
        auto judging = engine->foreignService(engine->store(), *pid, known->environmentID);
        if (const std::optional<std::string> foreign = co_await std::move(judging))
            throw QuorlError("service_started: pid " + std::to_string(*pid) + " " + *foreign
                             + "; Quorl stops only a process that runs inside the service's environment.");
    }
    const Service started = co_await store->serviceStarted(id, *pid, std::move(logPath));
    engine->postServicesChanged();
    co_return ToolResult{{"service", ToolValue::text(storedUUID(started.id))},
                         {"pid", ToolValue::count(*started.pid)}};
}

} // namespace quorl
