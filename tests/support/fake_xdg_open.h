#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// A folder first on PATH whose xdg-open records its argument and exits with
// the code the test gives.
class FakeXdgOpen {
public:
    FakeXdgOpen() : m_path(qgetenv("PATH"))
    {
        EXPECT_TRUE(m_folder.isValid());
        qputenv("PATH", (m_folder.path() + QLatin1Char(':')).toUtf8() + m_path);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }
    FakeXdgOpen(const FakeXdgOpen &) = delete;
    FakeXdgOpen &operator=(const FakeXdgOpen &) = delete;

    void exitWith(int code)
    {
        // Written aside and put in place whole: an xdg-open still running
        // reads its own script on.
        const QString written = m_folder.filePath(QStringLiteral("xdg-open.written"));
        QFile script(written);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(recordPath()).arg(code).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::filesystem::rename(written.toStdString(), m_folder.filePath(QStringLiteral("xdg-open")).toStdString());
    }

    // The arguments it was started with, in order.
    std::vector<std::string> opened() const
    {
        QFile record(recordPath());
        if (!record.open(QIODevice::ReadOnly))
            return {};
        std::vector<std::string> arguments;
        for (const QByteArray &line : record.readAll().split('\n'))
            if (!line.isEmpty())
                arguments.push_back(line.toStdString());
        return arguments;
    }

private:
    QString recordPath() const { return m_folder.filePath(QStringLiteral("opened")); }

    QTemporaryDir m_folder;
    QByteArray m_path;
};

} // namespace quorl::testing
