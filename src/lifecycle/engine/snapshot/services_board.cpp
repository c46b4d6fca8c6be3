#include "lifecycle/engine/snapshot/services_board.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/types/role_conversation.h"
#include "workspace/terminal_session.h"

#include <QPointer>

#include <algorithm>
#include <map>

namespace quorl {

namespace fs = std::filesystem;

namespace {

const char *const recordNotOpen = "This project's record is not open.";

struct Who {
    std::string who;
    std::string role;
};

QCoro::Task<Who> whoRuns(std::shared_ptr<ProjectStore> store, RuntimeList conversations,
                         std::optional<QUuid> conversationID)
{
    if (!conversationID)
        co_return Who{"You", ""};
    for (const auto &runtime : conversations)
        if (runtime->id() == *conversationID)
            co_return Who{runtime->record().title, std::string(title(runtime->record().role))};
    auto fetching = store->fetch<RoleConversation>(*conversationID);
    const std::optional<RoleConversation> row = co_await std::move(fetching);
    if (!row)
        co_return Who{"A conversation Quorl no longer has", ""};
    co_return Who{"A closed conversation", std::string(title(row->role))};
}

ServiceRow environmentRow(const Environment &environment)
{
    const std::string index = std::to_string(environment.index);
    ServiceRow row;
    row.id = environment.id;
    row.source = ServiceRow::Source::environment;
    row.name = environment.stack.value_or("Environment " + index + " stack");
    row.who = "Setup command";
    row.role = "environment " + index;
    row.ports = environment.ports.value_or("");
    row.startedAt = environment.setupAt;
    row.environmentIndex = environment.index;
    row.logPath = environment.setupLogPath;
    row.command = "the project's setup command";
    row.cwd = environment.path;
    return row;
}

} // namespace

ServicesBoard::ServicesBoard() = default;

ServicesBoard::~ServicesBoard() = default;

QCoro::Task<void> ServicesBoard::refresh(AppModel &model)
{
    return refreshing(QPointer<ServicesBoard>(this), QPointer<AppModel>(&model));
}

namespace {

using ServiceTerminals = std::map<QUuid, std::shared_ptr<TerminalSession>>;

// The reading holds the record and copies of the session's terminals and
// conversations: nothing it touches can go while it waits.
QCoro::Task<ServicesReading> readServices(std::shared_ptr<ProjectStore> store, RuntimeList conversations,
                                          ServiceTerminals terminals)
{
    ServicesReading reading;
    auto listingEnvironments = store->perform([](StoreSession &s) { return liveEnvironments(s); });
    const std::vector<Environment> environments = co_await std::move(listingEnvironments);
    std::map<QUuid, std::int64_t> indexes;
    for (const Environment &environment : environments)
        indexes[environment.id] = environment.index;
    auto listing = store->runningServices();
    const std::vector<Service> running = co_await std::move(listing);

    for (const Service &service : running) {
        const auto terminal = terminals.find(service.id);
        if (terminal != terminals.end() && !terminal->second->running()) {
            reading.endedTerminals.push_back(service.id);
            auto stopping = store->stopService(service.id);
            co_await std::move(stopping);
            continue;
        }
        const bool hasSession = terminal != terminals.end();
        auto asking = whoRuns(store, conversations, service.conversationID);
        const Who who = co_await std::move(asking);
        ServiceRow row;
        row.id = service.id;
        row.source = service.conversationID ? ServiceRow::Source::agent : ServiceRow::Source::person;
        row.name = service.name;
        row.who = who.who;
        row.role = who.role;
        row.ports = service.ports.value_or("");
        row.url = service.url;
        row.startedAt = service.startedAt;
        if (service.environmentID && indexes.contains(*service.environmentID))
            row.environmentIndex = indexes[*service.environmentID];
        row.logPath = service.logPath;
        row.command = service.command;
        row.cwd = service.cwd;
        row.stoppable = service.pid || service.stopCommand || hasSession;
        reading.rows.push_back(std::move(row));
    }
    for (const Environment &environment : environments) {
        if (environment.index >= 1 && environment.status == EnvironmentStatus::up
            && (environment.ports || environment.stack))
            reading.rows.push_back(environmentRow(environment));
        reading.environmentFolders.push_back(environment.path);
    }
    co_return reading;
}

} // namespace

// A coroutine without the board: the board and the session are reached
// only through their guards, once the reading is done, so a page that
// closes meanwhile is never touched.
QCoro::Task<void> ServicesBoard::refreshing(QPointer<ServicesBoard> board, QPointer<AppModel> session)
{
    const std::shared_ptr<ProjectStore> store = session ? session->record() : nullptr;
    if (!store) {
        if (board)
            board->assign(board->m_rows, {});
        co_return;
    }
    std::optional<ServicesReading> reading;
    std::optional<std::string> failure;
    try {
        auto reads = readServices(store, session->shared().conversations(), session->serviceTerminals());
        reading = co_await std::move(reads);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    // The session lets go of ended terminals whether or not the board
    // is still there to show it.
    if (session && reading)
        for (const QUuid &ended : reading->endedTerminals)
            session->serviceTerminals().erase(ended);
    if (!board)
        co_return;
    if (failure)
        board->setError(std::move(failure));
    else if (session)
        board->take(std::move(*reading), *session);
}

void ServicesBoard::take(ServicesReading reading, AppModel &session)
{
    std::vector<std::shared_ptr<TerminalSession>> terminals;
    for (const auto &[id, terminal] : session.serviceTerminals())
        terminals.push_back(terminal);
    std::stable_sort(terminals.begin(), terminals.end(),
                     [](const auto &lhs, const auto &rhs) { return lhs->title() < rhs->title(); });
    assign(m_rows, std::move(reading.rows));
    assign(m_ownTerminals, std::move(terminals));
    assign(m_environmentFolders, std::move(reading.environmentFolders));
    setError(std::nullopt);
}

namespace {

QCoro::Task<void> stopOwn(QPointer<ServicesBoard> board, QPointer<AppModel> model, QUuid id)
{
    if (model && model->record()) {
        try {
            auto stopping = model->record()->stopService(id);
            co_await std::move(stopping);
        } catch (...) {
            // Best effort: the row goes at the next refresh either way.
        }
    }
    if (!board || !model)
        co_return;
    model->serviceTerminals().erase(id);
    auto refreshing = board->refresh(*model);
    co_await std::move(refreshing);
}

// Run through the engine's handle, which holds the engine while it waits.
QCoro::Task<std::optional<std::string>> stopRecorded(LifecycleEngine &engine, QUuid id)
{
    auto requiring = engine.lookups().require<Service>(id);
    Service service = co_await std::move(requiring);
    auto stopping = engine.stopService(std::move(service));
    co_return co_await std::move(stopping);
}

QCoro::Task<std::optional<Environment>> environmentHolding(LifecycleEngine &engine, fs::path folder)
{
    return engine.environment(std::move(folder));
}

QCoro::Task<void> stopThroughEngine(QPointer<ServicesBoard> board, QPointer<AppModel> model, QUuid id,
                                    std::function<void(std::optional<std::string>)> report)
{
    std::optional<std::string> message;
    try {
        if (!model || !EngineHandle(*model).isOpen())
            throw QuorlError(recordNotOpen);
        auto stopping = EngineHandle(*model).run(&stopRecorded, id);
        message = co_await std::move(stopping);
    } catch (...) {
        if (board)
            report(errorDescription(std::current_exception()));
        co_return;
    }
    if (!board || !model)
        co_return;
    auto refreshing = board->refresh(*model);
    co_await std::move(refreshing);
    // The refresh clears the error; a warning of the stop outlasts it.
    if (board && message)
        report(message);
}

} // namespace

QCoro::Task<void> ServicesBoard::stop(const ServiceRow &row, AppModel &model)
{
    auto &own = model.serviceTerminals();
    if (const auto terminal = own.find(row.id); terminal != own.end()) {
        terminal->second->stop();
        return stopOwn(QPointer<ServicesBoard>(this), QPointer<AppModel>(&model), row.id);
    }
    QPointer<ServicesBoard> self(this);
    return stopThroughEngine(self, QPointer<AppModel>(&model), row.id, [self](std::optional<std::string> error) {
        if (self)
            self->setError(std::move(error));
    });
}

QCoro::Task<bool> ServicesBoard::start(std::string name, std::string command, std::string cwd, std::string ports,
                                       std::string url, AppModel &model)
{
    return starting(this, &model, std::move(name), std::move(command), std::move(cwd), std::move(ports),
                    std::move(url));
}

QCoro::Task<bool> ServicesBoard::starting(QPointer<ServicesBoard> self, QPointer<AppModel> session, std::string name,
                                          std::string command, std::string cwd, std::string ports, std::string url)
{
    const std::shared_ptr<ProjectStore> store = session->record();
    if (!store) {
        self->setError(std::string(recordNotOpen));
        co_return false;
    }
    ports = trimmedOfBlanks(ports);
    url = trimmedOfBlanks(url);
    Service stored(std::nullopt, std::nullopt, "", "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt, unstamped, std::nullopt);
    std::optional<std::string> failure;
    try {
        std::optional<Environment> environment;
        if (const EngineHandle engine(*session); engine.isOpen()) {
            auto finding = engine.run(&environmentHolding, fs::path(cwd));
            environment = co_await std::move(finding);
        }
        Service service(std::nullopt, environment ? std::optional<QUuid>(environment->id) : std::nullopt, name,
                        command, cwd, ports.empty() ? std::nullopt : std::optional(ports),
                        url.empty() ? std::nullopt : std::optional(url), std::nullopt, std::nullopt, std::nullopt,
                        unstamped, std::nullopt);
        auto registering = store->registerService(std::move(service));
        stored = co_await std::move(registering);
        if (!session)
            throw QuorlError("The project closed before the service's terminal started.");
        auto terminal = session->newTerminalSession(fs::path(cwd), session->environment(), command);
        terminal->setTitle(name);
        session->serviceTerminals()[stored.id] = std::move(terminal);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure) {
        // A service whose terminal could not start does not run.
        if (!stored.name.empty()) {
            try {
                auto stopping = store->stopService(stored.id);
                co_await std::move(stopping);
            } catch (...) {
            }
        }
        if (self)
            self->setError(*failure);
        co_return false;
    }
    if (self && session) {
        auto refreshed = refreshing(self, session);
        co_await std::move(refreshed);
    }
    co_return true;
}

} // namespace quorl
