#include "core/rpc/rpc_process.h"

#include "core/quorl_error.h"
#include "core/rpc/pipe_writer.h"
#include "core/rpc/request_continuation.h"
#include "core/rpc/rpc_child.h"
#include "core/rpc/rpc_request_error.h"
#include "core/system_log.h"

#include <QCoreApplication>
#include <QPointer>

#include <system_error>

namespace quorl {
namespace {

constexpr std::string_view logCategory = "rpc";

std::exception_ptr connectionClosed()
{
    return std::make_exception_ptr(QuorlError("Provider connection closed."));
}

} // namespace

RPCProcess::RPCProcess(Clock &clock, std::size_t backlogLimit, QObject *parent)
    : RPCConnection(parent), m_clock(clock), m_backlogLimit(backlogLimit)
{
}

RPCProcess::~RPCProcess()
{
    m_generation = QUuid::createUuid();
    m_input.reset();
    m_timeouts.clear();
    for (auto &[id, continuation] : std::exchange(m_pending, {}))
        continuation->fail(connectionClosed());
}

bool RPCProcess::running() const
{
    return m_process && m_process->isRunning();
}

void RPCProcess::start(const std::string &executable, const std::vector<std::string> &arguments,
                       const Environment &environment)
{
    if (running())
        return;
    const QUuid generation = QUuid::createUuid();
    m_generation = generation;
    auto *child = new RPCChild(m_clock, terminationGrace, executable, arguments, environment, this);
    if (m_process)
        retire(m_process);
    m_process = child;
    m_decoder = JSONLineDecoder();
    QPointer<RPCProcess> self(this);
    auto writeFailed = [self](std::optional<std::int64_t> tag, int error) {
        if (!tag)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id = *tag, error] {
                if (self)
                    self->endRequest(id, std::make_exception_ptr(std::system_error(
                                             error, std::generic_category(), "Cannot write to the provider")));
            },
            Qt::QueuedConnection);
    };
    m_input = std::make_unique<PipeWriter>(child->takeInput(), m_backlogLimit, std::move(writeFailed));
    child->setOnOutput([this, generation](std::string_view chunk) { consume(generation, chunk); });
    child->setOnExit([this, child, generation](int status) { childExited(child, generation, status); });
    writeSystemLog(SystemLogLevel::standard, logCategory,
                   "Helper started: " + executable + " pid " + std::to_string(child->pid()));
}

QCoro::Task<JSONValue> RPCProcess::request(std::string method, JSONValue params, Duration timeout,
                                           CancellationToken cancellation)
{
    return requesting(this, std::move(method), std::move(params), timeout, std::move(cancellation));
}

QCoro::Task<JSONValue> RPCProcess::requesting(QPointer<RPCProcess> self, std::string method, JSONValue params,
                                              Duration timeout, CancellationToken cancellation)
{
    if (!self->running())
        throw QuorlError("Provider is disconnected. Reconnect and try again.");
    const std::int64_t id = ++self->m_nextID;
    CancellationRegistration hook = cancellation.onCancel([self, id] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id] {
                if (self)
                    self->endRequest(id, std::make_exception_ptr(CancellationError()));
            },
            Qt::QueuedConnection);
    });
    auto continuation = std::make_shared<RequestContinuation>();
    self->m_pending.emplace(id, continuation);
    self->m_timeouts.emplace(id, self->m_clock.schedule(timeout, [self, id, method] {
        if (self)
            self->endRequest(id, std::make_exception_ptr(QuorlError("Timed out waiting for " + method + ".")));
    }));
    try {
        self->send(JSONValue::makeObject({{"id", id}, {"method", method}, {"params", std::move(params)}}), id);
    } catch (...) {
        self->endRequest(id, std::current_exception());
    }
    // A named awaiter: g++ 12 destroys a temporary awaiter of a co_await
    // inside co_return twice.
    RequestContinuation::Awaiter outcome{std::move(continuation)};
    JSONValue result = co_await outcome;
    co_return result;
}

void RPCProcess::write(const JSONValue &message)
{
    send(message, std::nullopt);
}

void RPCProcess::send(const JSONValue &message, std::optional<std::int64_t> requestID)
{
    if (!m_input || !running())
        throw QuorlError("Provider disconnected.");
    std::string line = message.encode();
    line.push_back('\n');
    if (m_input->send(std::move(line), requestID))
        return;
    const std::string reason = "Provider stopped reading: more than " + std::to_string(m_backlogLimit / 1'048'576)
                               + " MB waits to be written. Reconnect to resume saved work.";
    // The failure waits for the next turn of the event loop: its exit
    // handler may restart or destroy the connection, which the caller of
    // this write still holds.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, reason] {
            if (generation == m_generation)
                fail(reason);
        },
        Qt::QueuedConnection);
    throw QuorlError(reason);
}

void RPCProcess::close()
{
    m_generation = QUuid::createUuid();
    if (m_process)
        m_process->stopReading();
    m_input.reset();
    if (m_process)
        retire(std::exchange(m_process, nullptr));
    std::vector<std::int64_t> waiting;
    for (const auto &entry : m_pending)
        waiting.push_back(entry.first);
    for (std::int64_t id : waiting)
        endRequest(id, connectionClosed());
}

std::optional<std::int64_t> RPCProcess::processID() const
{
    if (!running())
        return std::nullopt;
    return m_process->pid();
}

void RPCProcess::endClosed(std::chrono::steady_clock::time_point deadline)
{
    // Every child but the current one is being retired; one whose exit was
    // already noticed only waits for its deletion.
    for (RPCChild *child : findChildren<RPCChild *>(Qt::FindDirectChildrenOnly))
        if (child != m_process)
            child->endBy(deadline);
}

void RPCProcess::retire(RPCChild *child)
{
    child->stopReading();
    // A child reaped already took its whole group with it.
    if (!child->isRunning()) {
        child->deleteLater();
        return;
    }
    child->setOnExit([child](int) { child->deleteLater(); });
    child->terminate();
}

void RPCProcess::consume(const QUuid &generation, std::string_view chunk)
{
    if (generation != m_generation)
        return;
    std::vector<JSONValue> values;
    try {
        values = m_decoder.append(chunk);
    } catch (...) {
        fail("Invalid provider response: " + errorDescription(std::current_exception()));
        return;
    }
    // A handler may close, restart or destroy the connection; what is left
    // of the chunk then belongs to a child that is no longer current.
    QPointer<RPCProcess> alive(this);
    for (const JSONValue &value : values) {
        route(value);
        if (!alive || generation != m_generation)
            return;
    }
}

void RPCProcess::route(const JSONValue &value)
{
    const JSONValue::Object *members = value.objectMembers();
    if (!members || members->empty())
        return;
    if (value["method"].string()) {
        if (MessageHandler handler = onMessage())
            handler(value);
        return;
    }
    const std::optional<std::int64_t> id = value["id"].integer();
    if (!id)
        return;
    const JSONValue &error = value["error"];
    if (error.isNull()) {
        endRequest(*id, value["result"]);
        return;
    }
    const std::string message = error["message"].string().value_or("Provider request failed.");
    endRequest(*id, std::make_exception_ptr(RPCRequestError(message)));
}

void RPCProcess::childExited(RPCChild *child, const QUuid &generation, int status)
{
    // Everything the child wrote before it ended is still routed.
    child->readRemainingOutput();
    if (generation != m_generation)
        return;
    fail("Provider process exited (" + std::to_string(status) + "). Reconnect to resume saved work.");
}

void RPCProcess::fail(const std::string &reason)
{
    writeSystemLog(SystemLogLevel::error, logCategory, "Helper lost: " + reason);
    close();
    if (ExitHandler handler = onExit())
        handler(reason);
}

std::shared_ptr<RequestContinuation> RPCProcess::takeRequest(std::int64_t id)
{
    m_timeouts.erase(id);
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return nullptr;
    auto continuation = std::move(found->second);
    m_pending.erase(found);
    return continuation;
}

void RPCProcess::endRequest(std::int64_t id, std::exception_ptr error)
{
    if (auto continuation = takeRequest(id))
        continuation->fail(std::move(error));
}

void RPCProcess::endRequest(std::int64_t id, JSONValue result)
{
    if (auto continuation = takeRequest(id))
        continuation->resume(std::move(result));
}

} // namespace quorl
