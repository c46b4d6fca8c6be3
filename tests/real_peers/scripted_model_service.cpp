#include "real_peers/scripted_model_service.h"

#include "support/test_paths.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace quorl::testing {

ScriptedModelService::ScriptedModelService(const fs::path &folder, const JSONValue &scenario)
    : ScriptedModelService(folder, scenario.encode())
{
}

ScriptedModelService::ScriptedModelService(const fs::path &folder, const std::string &scenarioText)
    : m_log(folder / "model-service.jsonl")
{
    using namespace std::chrono_literals;
    fs::create_directories(folder);
    const fs::path scenarioFile = folder / "scenario.json";
    const fs::path portFile = folder / "model-service.port";
    fs::remove(portFile);
    fs::remove(m_log);
    std::ofstream(scenarioFile) << scenarioText;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromLatin1(systemPython),
                    {QString::fromStdString(testSourcePath("fakes/scripted_model_service.py")),
                     QString::fromStdString(scenarioFile.string()), QString::fromStdString(portFile.string()),
                     QString::fromStdString(m_log.string())});
    if (!waitUntil([&] { return fs::exists(portFile); }, 20s)) {
        ADD_FAILURE() << "The scripted model service did not start.";
        return;
    }
    std::string port;
    std::ifstream(portFile) >> port;
    m_address = "http://127.0.0.1:" + port;
}

ScriptedModelService::~ScriptedModelService()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ScriptedModelService::serveClaude(std::map<std::string, std::string> &environment) const
{
    environment["ANTHROPIC_BASE_URL"] = m_address;
    environment["ANTHROPIC_API_KEY"] = "made-up-key";
    environment["NO_PROXY"] = environment["no_proxy"] = "127.0.0.1,localhost";
    // Every tool goes to the model with the first request, not behind a
    // search the scenario would have to play.
    environment["ENABLE_TOOL_SEARCH"] = "false";
}

// The log grows by a long entry per request, and tests ask for its
// failures every few milliseconds while they wait: each call reads only
// what was added since the last one.
void ScriptedModelService::readNewEntries() const
{
    std::ifstream in(m_log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(m_read));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The service may be writing a long entry while the test reads: only
    // lines that end in a newline are whole.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        JSONValue entry = JSONValue::decode(text.substr(start, end - start));
        // The agent program asks again after an error: a failure counts
        // once however often it was met in a row.
        if (const auto failure = entry["failure"].string();
            failure && (m_failures.empty() || m_failures.back() != *failure))
            m_failures.push_back(*failure);
        m_entries.push_back(std::move(entry));
    }
    m_read += start;
}

const std::vector<JSONValue> &ScriptedModelService::requests() const
{
    readNewEntries();
    return m_entries;
}

const std::vector<std::string> &ScriptedModelService::failures() const
{
    readNewEntries();
    return m_failures;
}

} // namespace quorl::testing
