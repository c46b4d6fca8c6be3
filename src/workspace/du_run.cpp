#include "workspace/du_run.h"

#include "core/text/utf8_text.h"

#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class TemporaryLog {
public:
    TemporaryLog()
        : m_path(fs::temp_directory_path()
                 / ("quorl-du-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".log"))
    {
    }
    ~TemporaryLog()
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    TemporaryLog(const TemporaryLog &) = delete;
    TemporaryLog &operator=(const TemporaryLog &) = delete;
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

QCoro::Task<DuOutput> runDu(std::vector<std::string> arguments, double timeout, CancellationToken cancel)
{
    const TemporaryLog log;
    std::map<std::string, std::string> variables{{std::string("PATH"), std::string("/usr/bin:/bin")},
                                                 {std::string("LC_ALL"), std::string("C")}};
    DuOutput output;
    output.run = co_await WorkspaceProcess::run("/usr/bin/du", std::move(arguments), "/", std::move(variables),
                                                log.path(), timeout, 2, 900, std::move(cancel));
    if (output.run.cancelled)
        throw CancellationError();
    std::ifstream stream(log.path(), std::ios::binary);
    if (!stream)
        throw std::system_error(errno, std::generic_category(), "Cannot read " + log.path().string());
    std::ostringstream text;
    text << stream.rdbuf();
    output.text = replacingInvalidUTF8(text.str());
    co_return output;
}

} // namespace quorl
