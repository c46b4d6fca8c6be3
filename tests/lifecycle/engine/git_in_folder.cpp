#include "git_in_folder.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorl::testing {

std::string gitIn(const std::filesystem::path &folder, const std::vector<std::string> &arguments)
{
    QStringList list{QStringLiteral("-c"), QStringLiteral("user.name=Ann"), QStringLiteral("-c"),
                     QStringLiteral("user.email=ann@example.org")};
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("git"), list);
    process.waitForFinished();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

} // namespace quorl::testing
