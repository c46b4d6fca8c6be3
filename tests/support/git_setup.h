#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorl::testing {

// Runs git for a test's own set-up in `folder`, with a fixed identity;
// fails the test when git does.
inline void setUpGit(const std::filesystem::path &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("/usr/bin/git"),
                  QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Quorl Test"), QStringLiteral("-c"),
                              QStringLiteral("user.email=test@quorl.invalid")}
                      + arguments);
    ASSERT_TRUE(process.waitForFinished(60'000));
    ASSERT_EQ(process.exitCode(), 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
}

// Writes the file whole, making its folders.
inline void writeTestFile(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace quorl::testing
