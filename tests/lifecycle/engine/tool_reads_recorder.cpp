// Writes down, test by test, which keys of which tools the handlers read
// while the engine's tests run, for the check that every key the catalogue
// offers is read by some handler (tool_reads/check_tool_reads.cpp). Each
// test leaves a file of its own, whichever process ctest ran it in, and
// every process leaves the roll of all the binary's tests, by which the
// check knows whether the whole suite ran.

#include "lifecycle/engine/tools/tool_arguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex toolReadsMutex;
std::set<std::string> toolReadsOfTest;

void witnessToolRead(std::string_view tool, std::string_view keyPath)
{
    const std::lock_guard lock(toolReadsMutex);
    toolReadsOfTest.insert(std::string(tool) + " " + std::string(keyPath));
}

QString toolReadsFolder()
{
    return QStringLiteral(QUORL_TOOL_READS_DIR);
}

// A test's whole name as a file name: parameterised names hold slashes.
QString fileNameOfTest(const std::string &suite, const std::string &name)
{
    return QString::fromStdString(suite + "." + name).replace(u'/', u'~');
}

void writeWhole(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.commit();
    }
}

class ToolReadsRecorder : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &unit) override
    {
        QDir().mkpath(toolReadsFolder());
        QByteArray roll;
        for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
            const ::testing::TestSuite *testSuite = unit.GetTestSuite(suite);
            for (int test = 0; test < testSuite->total_test_count(); ++test) {
                const ::testing::TestInfo *info = testSuite->GetTestInfo(test);
                roll += fileNameOfTest(info->test_suite_name(), info->name()).toUtf8() + "\n";
            }
        }
        writeWhole(toolReadsFolder() + QStringLiteral("/tests"), roll);
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        const std::lock_guard lock(toolReadsMutex);
        toolReadsOfTest.clear();
    }

    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        QByteArray reads;
        {
            const std::lock_guard lock(toolReadsMutex);
            for (const std::string &read : toolReadsOfTest)
                reads += QByteArray::fromStdString(read) + "\n";
        }
        writeWhole(toolReadsFolder() + QStringLiteral("/read.") + fileNameOfTest(info.test_suite_name(), info.name()), reads);
    }
};

const bool toolReadsRecorded = [] {
    quorl::ToolArguments::setReadWitness(witnessToolRead);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ToolReadsRecorder);
    return true;
}();

} // namespace
