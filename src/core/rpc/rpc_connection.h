#pragma once

#include "core/json/json_value.h"
#include "core/processes/cancellation_token.h"
#include "core/rpc/rpc_incoming_request.h"
#include "core/time/date.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// All the application sees of an agent connection: JSON messages, one per
// line, with a child process. Lives on the main thread; every handler it
// calls runs there.
class RPCConnection : public QObject {
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const JSONValue &)>;
    using ExitHandler = std::function<void(const std::string &)>;
    using RequestHandler = std::function<QCoro::Task<JSONValue>(RPCIncomingRequest)>;
    using Environment = std::map<std::string, std::string>;

    static constexpr Duration defaultTimeout = std::chrono::seconds(45);

    explicit RPCConnection(QObject *parent = nullptr) : QObject(parent) {}
    ~RPCConnection() override = default;

    // Receives every message the agent initiates (requests and
    // notifications alike).
    const MessageHandler &onMessage() const { return m_onMessage; }
    void setOnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }
    // Told the reason when the connection fails by itself, never after an
    // explicit close().
    const ExitHandler &onExit() const { return m_onExit; }
    void setOnExit(ExitHandler handler) { m_onExit = std::move(handler); }

    virtual void start(const std::string &executable, const std::vector<std::string> &arguments,
                       const Environment &environment) = 0;
    virtual QCoro::Task<JSONValue> request(std::string method, JSONValue params, Duration timeout,
                                           CancellationToken cancellation) = 0;
    virtual void write(const JSONValue &message) = 0;
    virtual void close() = 0;
    // For the program's end, after close(): waits until `deadline` at most
    // for what close() left ending, then kills what is left, so nothing
    // outlives the program. Blocks; a connection with no process of its own
    // has nothing to wait for.
    virtual void endClosed(std::chrono::steady_clock::time_point deadline) { (void)deadline; }
    // The agent program's process while one runs, so that nothing else
    // Quorl signals can be it.
    virtual std::optional<std::int64_t> processID() const { return std::nullopt; }
    // Names the child whose messages arrive now; every start and close
    // gives a new one. An answer goes only to the child that asked: a child
    // started after it numbers its own requests afresh and would take the
    // answer for one to a request of its own.
    virtual QUuid generation() const { return {}; }

    QCoro::Task<JSONValue> request(std::string method, JSONValue params, CancellationToken cancellation = {});
    void reply(const JSONValue &id, JSONValue result);
    void replyError(const JSONValue &id, const std::string &message);

    // Installs an onMessage handler that hands notifications over at once,
    // in arrival order, and answers each agent request with what `requests`
    // returns or with an error reply holding what it throws; an answer whose
    // asker has ended meanwhile is dropped.
    void listen(MessageHandler notifications, RequestHandler requests);

private:
    MessageHandler m_onMessage;
    ExitHandler m_onExit;
};

} // namespace quorl
