#include "fake_registry_service.h"

#include "core/files/file_access.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QNetworkRequest>
#include <QSslCertificate>

#include <fstream>

namespace quorl::testing {

namespace {

std::filesystem::path registryFolderFile(const QTemporaryDir &folder, const char *name)
{
    return std::filesystem::path(folder.path().toStdString()) / name;
}

} // namespace

FakeRegistryService::FakeRegistryService()
{
    script(JSONValue::makeObject());
    const std::filesystem::path portFile = registryFolderFile(m_folder, "registry.port");
    m_process.start(QString::fromLatin1(systemPython),
                    {QString::fromStdString(testSourcePath("fakes/fake_registry.py")),
                     QString::fromStdString(portFile.string()),
                     QString::fromStdString(registryFolderFile(m_folder, "requests.jsonl").string()),
                     QString::fromStdString(registryFolderFile(m_folder, "answers.json").string())});
    if (!waitUntil([&] { return std::filesystem::exists(portFile); }, std::chrono::seconds(20))) {
        m_startFailure = "The registry stand-in did not start: "
                         + QString::fromUtf8(m_process.readAllStandardError()).toStdString();
        return;
    }
    std::ifstream(portFile) >> m_port;
}

FakeRegistryService::~FakeRegistryService()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

std::string FakeRegistryService::base() const
{
    return "https://127.0.0.1:" + m_port;
}

void FakeRegistryService::script(const JSONValue &answers)
{
    writeFileAtomically(registryFolderFile(m_folder, "answers.json"), answers.encode());
}

std::vector<JSONValue> FakeRegistryService::requests() const
{
    std::vector<JSONValue> read;
    std::ifstream in(registryFolderFile(m_folder, "requests.jsonl"));
    for (std::string line; std::getline(in, line);)
        read.push_back(JSONValue::decode(line));
    return read;
}

RegistryHTTP FakeRegistryService::http()
{
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.setCaCertificates(
        QSslCertificate::fromPath(QString::fromStdString(testSourcePath("fakes/registry_tls/test_ca.pem"))));
    return RegistryHTTP(m_session, trust);
}

} // namespace quorl::testing
