#pragma once

#include "core/json/json_value.h"
#include "registry/registry_http.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// The HTTPS stand-in of the registry (tests/fakes/fake_registry.py) on an
// ephemeral loopback port, with answers scripted per test and every request
// recorded. Only transports made by `http()` trust its certificate.
class FakeRegistryService {
public:
    FakeRegistryService();
    ~FakeRegistryService();

    // Empty when it started; else why not, in one sentence.
    const std::string &startFailure() const { return m_startFailure; }
    // "https://127.0.0.1:<port>".
    std::string base() const;
    // Answers from "METHOD /path" to {"status", "body", "raw", "size",
    // "delay", "headers"}, taking effect at the next request.
    void script(const JSONValue &answers);
    std::vector<JSONValue> requests() const;

    RegistryHTTP http();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QNetworkAccessManager m_session;
    std::string m_port;
    std::string m_startFailure;
};

} // namespace quorl::testing
