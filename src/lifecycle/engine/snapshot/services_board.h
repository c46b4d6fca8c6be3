#pragma once

#include "app/model/observable_model.h"
#include "core/time/date.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class TerminalSession;

// One line of the Services page: a registered service or an environment's
// stack.
struct ServiceRow {
    enum class Source { agent, person, environment };

    QUuid id;
    Source source = Source::agent;
    std::string name;
    std::string who;
    std::string role;
    std::string ports;
    std::optional<std::string> url;
    std::optional<Date> startedAt;
    std::optional<std::int64_t> environmentIndex;
    std::optional<std::string> logPath;
    std::string command;
    std::string cwd;
    bool stoppable = false;

    bool operator==(const ServiceRow &) const = default;
};

// What one refresh of the board read.
struct ServicesReading {
    std::vector<ServiceRow> rows;
    std::vector<std::string> environmentFolders;
    // The person's services whose terminals had ended, now stopped in the
    // record: the session lets go of their terminals.
    std::vector<QUuid> endedTerminals;
};

// What runs for the project of one application model: the services agents
// registered, those the person started, and the stacks environment setup
// brought up. The terminals of the person's services belong to the
// application model (AppModel::serviceTerminals), so a new board finds
// them; the board only refers to them and its teardown stops nothing.
// Main thread only.
class ServicesBoard : public ObservableModel {
    Q_OBJECT

public:
    ServicesBoard();
    ~ServicesBoard() override;

    const std::vector<ServiceRow> &rows() const { return m_rows; }
    const std::optional<std::string> &error() const { return m_error; }
    // The terminals of the person's services, by title in byte order.
    const std::vector<std::shared_ptr<TerminalSession>> &ownTerminals() const { return m_ownTerminals; }
    // The folders of the project's live environments, as the last complete
    // refresh read them.
    const std::vector<std::string> &environmentFolders() const { return m_environmentFolders; }

    QCoro::Task<void> refresh(AppModel &model);
    // Stops the service: the person's own by its terminal, any other
    // through the engine; the task ends once the stop and the refresh after
    // it have. Without an open record the error says so at once.
    QCoro::Task<void> stop(const ServiceRow &row, AppModel &model);
    // Registers the person's service and runs its command in a terminal of
    // its own; false, with `error` set, when it could not.
    QCoro::Task<bool> start(std::string name, std::string command, std::string cwd, std::string ports,
                            std::string url, AppModel &model);

private:
    static QCoro::Task<void> refreshing(QPointer<ServicesBoard> board, QPointer<AppModel> session);
    static QCoro::Task<bool> starting(QPointer<ServicesBoard> self, QPointer<AppModel> session, std::string name,
                                      std::string command, std::string cwd, std::string ports, std::string url);
    // Takes in a reading and the session's terminals as they are now.
    void take(ServicesReading reading, AppModel &session);
    void setError(std::optional<std::string> error) { assign(m_error, std::move(error)); }

    std::vector<ServiceRow> m_rows;
    std::optional<std::string> m_error;
    std::vector<std::shared_ptr<TerminalSession>> m_ownTerminals;
    std::vector<std::string> m_environmentFolders;
};

} // namespace quorl
