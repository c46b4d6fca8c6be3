#include "shell/single_instance.h"

#include "core/json_value.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <system_error>

namespace quorl {

namespace {

constexpr int connectTimeout = 2000;
// The running instance answers once the request is taken; a reply slower
// than this counts as no instance.
constexpr int replyTimeout = 10000;
constexpr qint64 requestLimit = 1 << 20;

} // namespace

std::string InstanceRequest::encoded() const
{
    JSONValue links = JSONValue::makeArray();
    for (const std::string &url : urls)
        links.append(JSONValue(url));
    JSONValue value = JSONValue::makeObject({{"urls", links}});
    if (project)
        value.set("project", JSONValue(*project));
    return value.encode();
}

std::optional<InstanceRequest> InstanceRequest::decoded(const std::string &line)
{
    try {
        const JSONValue value = JSONValue::decode(line);
        if (!value.isObject())
            return std::nullopt;
        InstanceRequest request;
        for (const JSONValue &url : value["urls"].array()) {
            const auto text = url.string();
            if (!text)
                return std::nullopt;
            request.urls.push_back(*text);
        }
        if (!value["project"].isNull()) {
            request.project = value["project"].string();
            if (!request.project)
                return std::nullopt;
        }
        return request;
    } catch (...) {
        return std::nullopt;
    }
}

SingleInstance::SingleInstance(const std::filesystem::path &stateDirectory, QObject *parent)
    : QObject(parent), m_path(QString::fromStdString((stateDirectory / socketName).string()))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forward(const InstanceRequest &request) const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectTimeout))
        return false;
    socket.write(QByteArray::fromStdString(request.encoded()) + '\n');
    if (!socket.waitForBytesWritten(connectTimeout))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(replyTimeout))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::listen()
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(m_path.toStdString()).parent_path(), error);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Nobody answered on it (forward() was tried first), so the socket
        // was left by an instance that is gone.
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) {
            m_issue = m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > requestLimit)
                    socket->disconnectFromServer();
                return;
            }
            const auto request = InstanceRequest::decoded(socket->readLine().toStdString());
            socket->write(request ? "ok\n" : "refused\n");
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                Q_EMIT received(*request);
        });
    }
}

} // namespace quorl
