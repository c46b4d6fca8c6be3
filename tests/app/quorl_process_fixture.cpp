#include "quorl_process_fixture.h"

#include "core/conversations/conversation_repository.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <fstream>
#include <sstream>

namespace quorl::testing {

namespace fs = std::filesystem;

QuorlProcessFixture::QuorlProcessFixture()
    : root(temporary.path().toStdString()), state(root / "state"), project(root / "project")
{
    fs::create_directories(project);
    fs::create_directories(state);
}

QuorlProcessFixture::~QuorlProcessFixture()
{
    for (const auto &process : processes)
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
}

QProcessEnvironment QuorlProcessFixture::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORL_NATIVE_STATE_DIR"), QString::fromStdString(state.string()));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(root.string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return environment;
}

QProcess &QuorlProcessFixture::start(const QString &binary, const QStringList &arguments,
                                     const QProcessEnvironment &environment)
{
    auto &process = *processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment);
    process.start(binary, arguments);
    EXPECT_TRUE(process.waitForStarted());
    return process;
}

bool QuorlProcessFixture::waitForOutput(QProcess &process, const QByteArray &text)
{
    return waitUntil([&] {
        outputs[&process] += process.readAllStandardOutput();
        return outputs[&process].contains(text);
    });
}

std::string QuorlProcessFixture::log() const
{
    std::stringstream text;
    text << std::ifstream(state / "logs" / "quorl.jsonl").rdbuf();
    return text.str();
}

bool QuorlProcessFixture::logHas(const std::string &text) const
{
    return waitUntil([&] { return log().find(text) != std::string::npos; });
}

Conversation QuorlProcessFixture::saveConversation() const
{
    ManualClock clock;
    Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
    record.title = "Fix the login flow";
    ConversationRepository(state / "quorl.sqlite").save(record);
    return record;
}

void QuorlProcessFixture::terminate(QProcess &process, int signalNumber)
{
    ASSERT_EQ(::kill(pid_t(process.processId()), signalNumber), 0);
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

} // namespace quorl::testing
