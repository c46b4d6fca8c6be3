#include "support/running_case.h"

#include "core/processes/background_work.h"
#include "core/processes/serial_executor.h"
#include "support/sanitized_build.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef QUORL_SANITIZED
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#ifdef QUORL_SANITIZED
// Fontconfig keeps its cache's blocks by offsets rather than pointers, so
// between cases the leak checker takes them for lost; Qt hands them back as
// the application ends. Only fontconfig's own blocks are meant: a font of
// ours that leaks was allocated by Qt, and is still found.
// The PDF module keeps its library's state, and the PDF view the scroller
// it grabs the touch gesture with, for the life of the process: Qt's own
// blocks, as the screens' suppressions say too.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libQt6Pdf.so\nleak:QScroller::grabGesture\n";
}

// Else each case's check lists the suppressions it used. The run ends with
// a check of its own (finishRun), so the one at exit would only scan every
// global once more, which in our larger binaries takes as long as starting
// them.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0:leak_check_at_exit=0";
}
#endif

namespace quorl::testing {
namespace {

// Written before each case, read by the sanitizer as the process dies:
// a fixed buffer, since nothing may be allocated then.
char runningCase[512];
#ifdef QUORL_SANITIZED
// Set in the process that runs the cases again after a leak (or by a
// person who wants each case checked): each case's end is checked then.
constexpr const char *checkEachCaseVariable = "QUORL_LEAK_CHECK_EACH_CASE";
bool checkEachCase = false;
// The leak checker lists every unfreed block each time it is asked, so
// after the first leak the cases after it are left to the check at exit.
bool leakFound = false;
#endif

// Work a case left in the background (a knowledge refresh still writing
// when its session closed, a scan's git listing) ends, and the coroutines it
// resumes on the main thread run to their end, before the leak check would
// count their frames. A resumed coroutine may queue one more step, so a few
// rounds.
void finishCaseWork()
{
    for (int round = 0; round < 3; ++round) {
        waitForBackgroundThreads(std::chrono::seconds(60));
        // A read on a record's worker, too, that nobody awaited any more: it
        // must not still run once the process tears down the statics it uses.
        SerialExecutor::finishJobsInFlight(std::chrono::seconds(10));
        QCoreApplication::sendPostedEvents();
    }
}

#ifdef QUORL_SANITIZED
void nameRunningCase()
{
    if (runningCase[0] != '\0')
        std::fprintf(stderr, "\nThe process stopped in the case %s.\n", runningCase);
}
#endif

class RunningCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(), info.name());
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        finishCaseWork();
#ifdef QUORL_SANITIZED
        if (checkEachCase && !leakFound && __lsan_do_recoverable_leak_check() != 0) {
            leakFound = true;
            ADD_FAILURE() << "The case " << runningCase << " leaked the memory listed above.";
        }
#endif
        runningCase[0] = '\0';
    }
};

} // namespace

void watchRunningCase()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningCase);
#ifdef QUORL_SANITIZED
    checkEachCase = !qEnvironmentVariableIsEmpty(checkEachCaseVariable);
    __sanitizer_set_death_callback(nameRunningCase);
#endif
}

int finishRun(const std::vector<std::string> &argv, int result)
{
#ifdef QUORL_SANITIZED
    if (checkEachCase) {
        // Each case was checked as it ended, but not what the application
        // object lost as it ended; unless a case's leak already failed the
        // run (the check would list the same blocks once more).
        if (!leakFound && __lsan_do_recoverable_leak_check() != 0)
            return 1;
        return result;
    }
    if (__lsan_do_recoverable_leak_check() == 0)
        return result;
    std::fprintf(stderr, "\nThe cases above lost the memory listed; they run once more, each checked as it ends, "
                         "to name the case that lost it.\n\n");
    std::fflush(nullptr);
    // The application object is gone, so the same program is started by
    // the system's own calls.
    std::vector<char *> arguments;
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    ::setenv(checkEachCaseVariable, "1", 1);
    pid_t again = 0;
    int status = 0;
    if (::posix_spawn(&again, "/proc/self/exe", nullptr, nullptr, arguments.data(), environ) != 0)
        std::fprintf(stderr, "The cases could not be run again.\n");
    else if (::waitpid(again, &status, 0) == again && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        std::fprintf(stderr, "\nNo case lost memory when run again: the leak needs the cases run together.\n");
    // The check at exit would list the same blocks once more.
    std::fflush(nullptr);
    std::_Exit(1);
#else
    (void)argv;
    return result;
#endif
}

} // namespace quorl::testing
