#include "core/processes/process_group.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct StoppedGroups {
    std::vector<pid_t> stopped;
    std::vector<pid_t> kept;
};

StoppedGroups readGroups(const QByteArray &output)
{
    StoppedGroups groups;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        (words[0] == "kept" ? groups.kept : groups.stopped).push_back(pid_t(words[1].toInt()));
    }
    return groups;
}

bool allEnded(const std::vector<pid_t> &groups)
{
    for (const pid_t group : groups)
        if (!livingGroupMembers(group).empty())
            return false;
    return true;
}

// A quit within the grace of a stop ended the program before the kill was
// due: the thread that was to send it went with the program, and what had
// ignored the termination and the hang-up ran on after Quorl was gone.
TEST(StoppedAtTheProgramsEnd, WhatIgnoredTheStopDoesNotOutliveTheProgram)
{
    for (const char *owner : {"terminal", "job", "connection"}) {
        SCOPED_TRACE(owner);
        QTemporaryDir folder;
        QProcess program;
        program.start(QStringLiteral(QUORL_STOPPED_CHILD), {folder.path(), QString::fromLatin1(owner)});
        ASSERT_TRUE(testing::waitUntil([&] { return program.state() == QProcess::NotRunning; }));
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const StoppedGroups groups = readGroups(program.readAllStandardOutput());
        ASSERT_FALSE(groups.stopped.empty());

        // Killed before the program ended; a killed process may take a
        // moment to be gone.
        EXPECT_TRUE(testing::waitUntil([&] { return allEnded(groups.stopped); }, std::chrono::seconds(5)));
        for (const pid_t group : groups.stopped)
            if (!livingGroupMembers(group).empty())
                ::kill(-group, SIGKILL);
        for (const pid_t job : groups.kept) {
            EXPECT_FALSE(livingGroupMembers(job).empty()) << "a job in the background is left running";
            ::kill(job, SIGKILL);
        }
    }
}

} // namespace
} // namespace quorl
