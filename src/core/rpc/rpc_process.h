#pragma once

#include "core/json/json_line_decoder.h"
#include "core/rpc/rpc_connection.h"
#include "core/time/clock.h"

#include <QPointer>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

class PipeWriter;
class RequestContinuation;
class RPCChild;

// The agent connection over one child process at a time. Output is framed,
// decoded and routed on the main thread as it arrives; input is written by
// a writer of its own, so a child that stops reading stalls nothing here.
class RPCProcess final : public RPCConnection {
    Q_OBJECT

public:
    static constexpr Duration terminationGrace = std::chrono::seconds(2);
    // What may wait to be written to the child before the connection
    // fails: a child that leaves this much unread is stuck or hostile, and
    // what waits for it, such as the replies to a flood of its requests,
    // would grow without end. Tests make it small.
    static constexpr std::size_t inputBacklogLimit = 67'108'864;

    explicit RPCProcess(Clock &clock, std::size_t backlogLimit = inputBacklogLimit, QObject *parent = nullptr);
    // Sends no signal to the child; owners close() first. Waiting requests
    // fail with "Provider connection closed.".
    ~RPCProcess() override;

    using RPCConnection::request;

    void start(const std::string &executable, const std::vector<std::string> &arguments,
               const Environment &environment) override;
    QCoro::Task<JSONValue> request(std::string method, JSONValue params, Duration timeout,
                                   CancellationToken cancellation) override;
    void write(const JSONValue &message) override;
    void close() override;
    void endClosed(std::chrono::steady_clock::time_point deadline) override;
    std::optional<std::int64_t> processID() const override;
    QUuid generation() const override { return m_generation; }

    bool running() const;

private:
    // The connection may go while a request waits, its destructor failing
    // the request, so after the wait only the answer is reached.
    static QCoro::Task<JSONValue> requesting(QPointer<RPCProcess> self, std::string method, JSONValue params,
                                             Duration timeout, CancellationToken cancellation);
    void send(const JSONValue &message, std::optional<std::int64_t> requestID);
    void consume(const QUuid &generation, std::string_view chunk);
    void route(const JSONValue &value);
    void childExited(RPCChild *child, const QUuid &generation, int status);
    void fail(const std::string &reason);
    void retire(RPCChild *child);
    void endRequest(std::int64_t id, std::exception_ptr error);
    void endRequest(std::int64_t id, JSONValue result);
    std::shared_ptr<RequestContinuation> takeRequest(std::int64_t id);

    Clock &m_clock;
    const std::size_t m_backlogLimit;
    RPCChild *m_process = nullptr;
    std::unique_ptr<PipeWriter> m_input;
    std::map<std::int64_t, std::shared_ptr<RequestContinuation>> m_pending;
    std::map<std::int64_t, TimerHandle> m_timeouts;
    JSONLineDecoder m_decoder;
    std::int64_t m_nextID = 0;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace quorl
