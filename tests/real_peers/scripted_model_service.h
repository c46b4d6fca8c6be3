#pragma once

#include "core/json/json_value.h"

#include <QProcess>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorl::testing {

// The scripted stand-in of the two model services (tests/fakes/
// scripted_model_service.py) playing one scenario on loopback, with its
// request log in the folder given.
class ScriptedModelService {
public:
    ScriptedModelService(const std::filesystem::path &folder, const JSONValue &scenario);
    // The scenario as JSON text, for one that holds what a JSONValue cannot,
    // such as an escaped lone surrogate.
    ScriptedModelService(const std::filesystem::path &folder, const std::string &scenarioText);
    ~ScriptedModelService();
    ScriptedModelService(const ScriptedModelService &) = delete;
    ScriptedModelService &operator=(const ScriptedModelService &) = delete;

    // Empty when the service did not come up.
    const std::string &address() const { return m_address; }
    // Points the Claude agent SDK at the service.
    void serveClaude(std::map<std::string, std::string> &environment) const;
    // The log's entries so far.
    const std::vector<JSONValue> &requests() const;
    // The sentences the service answered with an error, in order; one
    // repeated in a row counts once.
    const std::vector<std::string> &failures() const;

private:
    void readNewEntries() const;

    std::filesystem::path m_log;
    mutable std::size_t m_read = 0;
    mutable std::vector<JSONValue> m_entries;
    mutable std::vector<std::string> m_failures;
    std::string m_address;
    QProcess m_process;
};

} // namespace quorl::testing
