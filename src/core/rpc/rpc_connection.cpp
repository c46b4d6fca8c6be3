#include "core/rpc/rpc_connection.h"

#include "core/quorl_error.h"

#include <QPointer>

#include <memory>

namespace quorl {
namespace {

QCoro::Task<> answer(QPointer<RPCConnection> connection, std::shared_ptr<const RPCConnection::RequestHandler> requests,
                     RPCIncomingRequest request, QUuid asker)
{
    if (!connection)
        co_return;
    std::optional<JSONValue> result;
    std::string failure;
    try {
        result = co_await (*requests)(request);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!connection || connection->generation() != asker)
        co_return;
    if (result) {
        try {
            connection->reply(request.id, std::move(*result));
            co_return;
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
    }
    try {
        connection->replyError(request.id, failure);
    } catch (...) {
        // The agent is gone or cannot be written to; nobody is left to tell.
    }
}

} // namespace

QCoro::Task<JSONValue> RPCConnection::request(std::string method, JSONValue params, CancellationToken cancellation)
{
    return request(std::move(method), std::move(params), defaultTimeout, std::move(cancellation));
}

void RPCConnection::reply(const JSONValue &id, JSONValue result)
{
    write(JSONValue::makeObject({{"id", id}, {"result", std::move(result)}}));
}

void RPCConnection::replyError(const JSONValue &id, const std::string &message)
{
    write(JSONValue::makeObject(
        {{"id", id}, {"error", JSONValue::makeObject({{"code", -32000}, {"message", message}})}}));
}

void RPCConnection::listen(MessageHandler notifications, RequestHandler requests)
{
    auto sharedRequests = std::make_shared<const RequestHandler>(std::move(requests));
    QPointer<RPCConnection> self(this);
    setOnMessage([self, notifications = std::move(notifications), sharedRequests](const JSONValue &message) {
        auto request = RPCIncomingRequest::from(message);
        if (!request) {
            if (notifications)
                notifications(message);
            return;
        }
        if (!self)
            return;
        // The handler starts on a later turn of the event loop, as its own
        // task, so it never runs inside the routing of the current chunk.
        QMetaObject::invokeMethod(
            self.data(),
            [self, sharedRequests, request = std::move(*request), asker = self->generation()]() mutable {
                answer(self, sharedRequests, std::move(request), asker);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorl
