#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;

namespace quorl {

// What a later start hands the running one: the links it was given, in
// order, and the project folder of its --project; neither asks the running
// one to reopen.
struct InstanceRequest {
    std::vector<std::string> urls;
    std::optional<std::string> project;

    std::string encoded() const;
    // None for a line that is not a request.
    static std::optional<InstanceRequest> decoded(const std::string &line);
    bool operator==(const InstanceRequest &) const = default;
};

// How a start ended its claim on the state directory.
enum class InstanceClaim {
    // It holds the state directory and is the running application.
    first,
    // The running one took its request, and it leaves.
    handedOver,
    // The person stopped waiting for a running one that did not answer.
    gaveUp,
    // A running one holds the state directory, but this start cannot hand
    // it what it was given: no socket can be named there to reach it, or
    // the request is longer than it takes; `issue()` says why.
    refused,
};

// One running application per state directory. The first start holds an
// exclusive lock on a file in that directory for its whole life and
// listens on a local socket beside it; a later start cannot take the lock,
// so it connects and hands its request over. Only the lock's holder ever
// removes the socket, so a start that merely sees no answer in time cannot
// take over from a live instance.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char *socketName = "quorl.socket";
    static constexpr const char *lockName = "quorl.lock";

    explicit SingleInstance(const std::filesystem::path &stateDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or, while another start holds it, hands the request to
    // that one and waits as long as it needs to answer, saying so on
    // standard error and through `stillWaiting` after a few seconds. Blocks,
    // but lets the application's events run once it has said so, so that a
    // window about the wait answers; `stopWaiting` ends the wait. A lock
    // file that cannot be made is said on standard error and counts as
    // holding it: this start runs, as it would without the lock.
    InstanceClaim claim(const InstanceRequest &request);
    // Told once per claim, with a sentence that names the state folder and
    // the running one's process id, when it keeps this start waiting.
    std::function<void(const std::string &sentence)> stillWaiting;
    void stopWaiting() { m_stopped = true; }
    // The sentence for a running one of that process id (none when the lock
    // file does not say).
    std::string waitingSentence(std::optional<long> holder) const;
    // Hands the request to a running instance; true once it has answered,
    // false when none is listening or it went away before answering.
    bool forward(const InstanceRequest &request);
    // Listens for later starts once this start holds the lock, replacing a
    // stale socket; false with the reason in `issue` when another start
    // holds the lock or the socket cannot be made.
    bool listen();
    const QString &issue() const { return m_issue; }
    const QString &path() const { return m_path; }

Q_SIGNALS:
    void received(const quorl::InstanceRequest &request);

private:
    enum class Lock { held, busy, unavailable };
    Lock lock();
    void accept();
    // Said once per claim, while a live instance keeps this start waiting;
    // then runs the application's events.
    void noteWaiting();
    // Whether the socket's path fits the address of a local socket.
    bool socketNameFits() const;
    void sayTooLongForASocket();
    // The process id the holder wrote into the lock file.
    std::optional<long> holder() const;

    std::filesystem::path m_stateDirectory;
    QString m_path;
    QString m_issue;
    QLocalServer *m_server = nullptr;
    int m_lock = -1;
    std::int64_t m_waitingSince = 0;
    bool m_saidWaiting = false;
    bool m_stopped = false;
};

} // namespace quorl
