#include "support/sanitized_build.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <string>

namespace quorl::testing {
namespace {

struct LeakCase {
    const char *lostIn;
    bool fails;
    const char *named;
};

class LeakCheckTest : public ::testing::TestWithParam<LeakCase> {};

// A run's cases are checked for leaks once, after the last; a leak fails
// the run and names the case that lost the memory, found by running the
// cases again each checked on its own.
TEST_P(LeakCheckTest, ALeakFailsTheRunAndNamesTheCaseThatLostIt)
{
#ifndef QUORL_SANITIZED
    GTEST_SKIP() << "Only a sanitized build checks for leaks.";
#endif
    const LeakCase &leak = GetParam();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QUORL_LEAK_CHECK_EACH_CASE"));
    environment.insert(QStringLiteral("QUORL_LOSE_A_BLOCK_IN"), QString::fromLatin1(leak.lostIn));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(QUORL_LEAKING_CASES), {QStringLiteral("--gtest_filter=LeakingCases.*")});
    ASSERT_TRUE(run.waitForFinished(120'000)) << "the cases did not end";
    const std::string output = run.readAll().toStdString();
    EXPECT_EQ(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, !leak.fails) << output;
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
