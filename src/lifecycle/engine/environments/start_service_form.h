#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ServicesBoard;

// The five texts of the start-a-service sheet and when they may start.
// The sheet stays open until the service is registered and its terminal
// runs; a failed start keeps what was typed and says why.
class StartServiceForm {
public:
    std::string name;
    std::string command;
    std::string cwd;
    std::string ports;
    std::string url;

    // A name and a command that are not blank, and ports that are empty or
    // name at least one port.
    bool ready() const;
    // The folder typed, else the project folder; a relative one is taken
    // from the project folder.
    std::string directory(const std::optional<std::filesystem::path> &project) const;

    const std::optional<std::string> &failure() const { return m_failure; }
    // True when the service started, and the sheet may close.
    QCoro::Task<bool> start(ServicesBoard &board, AppModel &model);

private:
    std::optional<std::string> m_failure;
};

} // namespace quorl
