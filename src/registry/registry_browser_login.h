#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace quorl {

class BrowserDesktop;
struct RegistryConfiguration;
struct RegistryPKCE;

// Carries one browser sign-in from its start to the authorization code: it
// listens on 127.0.0.1, opens the authorization address in the default
// browser, answers the callback with a short page and hands back the code.
// One instance per attempt, used on the main thread only.
class RegistryBrowserLogin : public QObject {
    Q_OBJECT

public:
    // The port is fixed by the address registered with the sign-in server;
    // tests pass their own. `signInBase` is "https://" + domain in
    // production.
    RegistryBrowserLogin(Clock &clock, BrowserDesktop &desktop, quint16 port = 3000);
    ~RegistryBrowserLogin() override;

    // Returns the code, or throws QuorlError, or CancellationError after
    // cancel(). Returns or throws once per instance.
    QCoro::Task<std::string> start(const RegistryConfiguration &configuration, const RegistryPKCE &proof);
    QCoro::Task<std::string> start(const RegistryConfiguration &configuration, const RegistryPKCE &proof,
                                   std::string signInBase);
    // Ends the attempt with the cancellation error; harmless once ended.
    void cancel();

    bool isListening() const;
    // "127.0.0.1:3000" while listening.
    std::string listeningAddress() const;

Q_SIGNALS:
    void ended();

private:
    // The wait of start: it reaches the attempt only through `self`.
    static QCoro::Task<std::string> authorizationCode(QPointer<RegistryBrowserLogin> self,
                                                      RegistryConfiguration configuration, RegistryPKCE proof,
                                                      std::string signInBase);
    // Listens and opens the authorization address; a failure ends the
    // attempt at once.
    void begin(const RegistryConfiguration &configuration, const RegistryPKCE &proof, const std::string &signInBase);
    void receive(QTcpSocket *connection, const RegistryPKCE &proof);
    void receiveHeader(QTcpSocket *connection, const RegistryPKCE &proof);
    void finish(std::exception_ptr error, std::string code = {});

    Clock &m_clock;
    BrowserDesktop &m_desktop;
    quint16 m_port;
    QPointer<QTcpServer> m_listener;
    bool m_waiting = false;
    TimerHandle m_timeout;
    std::vector<QPointer<QTcpSocket>> m_connections;
    std::optional<std::string> m_code;
    std::exception_ptr m_error;
};

// The most connections one attempt holds, and the longest request header.
inline constexpr std::size_t registryLoginConnections = 8;
inline constexpr qsizetype registryLoginHeaderBytes = 8192;

} // namespace quorl
