#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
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

// One running application per state directory, over a local socket in that
// directory: the first start listens, a later one connects and hands its
// request over. A socket left by a start that ended without removing it
// does not stop the next start.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char *socketName = "quorl.socket";

    explicit SingleInstance(const std::filesystem::path &stateDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the request to a running instance; true once it has taken it,
    // false when none is listening.
    bool forward(const InstanceRequest &request) const;
    // Listens for later starts, replacing a stale socket; false with the
    // reason in `issue` when the socket cannot be made.
    bool listen();
    const QString &issue() const { return m_issue; }
    const QString &path() const { return m_path; }

Q_SIGNALS:
    void received(const quorl::InstanceRequest &request);

private:
    void accept();

    QString m_path;
    QString m_issue;
    QLocalServer *m_server = nullptr;
};

} // namespace quorl
