#include "support/sanitized_build.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <string>

#include <signal.h>
#include <unistd.h>

namespace quorl::testing {
namespace {

struct LeakCase {
    const char *lostIn;
    bool fails;
    const char *named;
};

class LeakCheckTest : public ::testing::TestWithParam<LeakCase> {};

struct CasesRun {
    bool ended = false;
    bool passed = false;
    std::string output;
};

// LeakSanitizer's stop of the process's threads for its check now and then
// hangs in a process that did nothing wrong (scripts/test runs a suite once
// more when that happens), so a run that hangs is stopped and made again.
// What it printed is kept, to show where it stood.
CasesRun runTheCases(const char *lostIn)
{
    CasesRun result;
    for (int attempt = 0; attempt < 3 && !result.ended; ++attempt) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUORL_LEAK_CHECK_EACH_CASE"));
        environment.insert(QStringLiteral("QUORL_LOSE_A_BLOCK_IN"), QString::fromLatin1(lostIn));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Its own group, so that a stop reaches the run made again after a
        // leak, too.
        run.setChildProcessModifier([] { ::setpgid(0, 0); });
        run.start(QStringLiteral(QUORL_LEAKING_CASES), {QStringLiteral("--gtest_filter=LeakingCases.*")});
        result.ended = run.waitForFinished(60'000);
        if (!result.ended) {
            ::kill(-pid_t(run.processId()), SIGKILL);
            run.waitForFinished();
        }
        result.output = run.readAll().toStdString();
        result.passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }
    return result;
}

// A run's cases are checked for leaks once, after the last; a leak fails
// the run and names the case that lost the memory, found by running the
// cases again each checked on its own.
TEST_P(LeakCheckTest, ALeakFailsTheRunAndNamesTheCaseThatLostIt)
{
#ifndef QUORL_SANITIZED
    GTEST_SKIP() << "Only a sanitized build checks for leaks.";
#endif
    const LeakCase &leak = GetParam();
    const CasesRun run = runTheCases(leak.lostIn);
    ASSERT_TRUE(run.ended) << "the cases did not end in three runs; the last printed:\n" << run.output;
    const std::string &output = run.output;
    EXPECT_EQ(run.passed, !leak.fails) << output;
    for (const char *name : {"First", "Second", "Third"}) {
        const std::string blamed = std::string("The case LeakingCases.") + name + " leaked the memory listed above.";
        EXPECT_EQ(output.find(blamed) != std::string::npos, std::string_view(name) == leak.named) << output;
    }
    // Every case ran and passed, in the first run and in the second.
    EXPECT_NE(output.find("[  PASSED  ] 3 tests."), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, LeakCheckTest,
                         ::testing::Values(LeakCase{"", false, ""}, LeakCase{"First", true, "First"},
                                           LeakCase{"Second", true, "Second"}, LeakCase{"Third", true, "Third"}));

} // namespace
} // namespace quorl::testing
