#include "conversations/conversation_local_store.h"
#include "record/project_identity.h"
#include "record/project_store.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(QuorlBinary, OpensTheGivenProjectHeadlessAndShutsDownOnTermination)
{
    QTemporaryDir temporary;
    const fs::path root(temporary.path().toStdString());
    const fs::path state = root / "state";
    const fs::path project = root / "project";
    fs::create_directories(project);

    QProcess quorl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORL_NATIVE_STATE_DIR"), QString::fromStdString(state.string()));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(root.string()));
    quorl.setProcessEnvironment(environment);
    quorl.start(QStringLiteral(QUORL_BINARY), {QStringLiteral("--project"), QString::fromStdString(project.string())});
    ASSERT_TRUE(quorl.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(testing::waitUntil([&] {
        output += quorl.readAllStandardOutput();
        return output.contains("running headless until terminated");
    }));
    const auto id = ProjectIdentity::read(project);
    ASSERT_TRUE(id);
    EXPECT_TRUE(fs::exists(ProjectStore::databaseURL(state, *id)));
    EXPECT_TRUE(output.contains(QByteArray("opened project ") + QByteArray::fromStdString(project.string())));

    quorl.terminate();
    ASSERT_TRUE(testing::waitUntil([&] { return quorl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(quorl.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quorl.exitCode(), 0);
    const auto workspace = ConversationLocalStore(state).readWorkspace();
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->projects.size(), 1u);
    EXPECT_EQ(workspace->projects.front().project, project.string());
    std::stringstream log;
    log << std::ifstream(state / "logs" / "quorl.jsonl").rdbuf();
    EXPECT_NE(log.str().find("shutting down"), std::string::npos);
}

} // namespace
} // namespace quorl
