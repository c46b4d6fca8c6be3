#include "conversations/conversation_code_run.h"
#include "conversations/conversation_local_store.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class LocalStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    ConversationLocalStore store{root};
    QUuid id = QUuid::createUuid();

    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

TEST_F(LocalStoreTest, RoundTripsADraftWithPendingMessages)
{
    EXPECT_EQ(store.read(id), std::nullopt);
    ConversationLocalState state;
    state.draft = "draft";
    state.model = "opus";
    state.permissionMode = "plan";
    state.attachments = {{"A", "a.png", "image/png", "A-a.png"}};
    state.pending = {{{"m1", "hi", OutgoingMessage::State::unknown, "Planner"}, {}}};
    state.historyReloadRequired = true;
    const Date captured{std::chrono::seconds(1800000000)};
    state.contextSnapshot = ContextSnapshot{50000, 200000, "opus", {{"Messages", 40000, "messages"}}, 180000, true, captured};
    state.codexUsage = CodexUsage{{900, 800, 100, 400, std::nullopt, 3}, {50, 40, 10, {}, {}, {}}, std::nullopt, captured};
    state.promptCache = PromptCacheState{"msg_1", captured + std::chrono::milliseconds(250), 3600, 156'000};
    state.quorlSenders = {{"m0", "Quorl"}, {"m2", "Compact"}};
    store.write(id, state);
    EXPECT_EQ(store.read(id), state);
    EXPECT_TRUE(fs::exists(root / "Composers" / (uppercaseUUID(id) + ".json")));
}

TEST_F(LocalStoreTest, SaysANewerAppWroteTheFileOnlyForALaterFormat)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2", "This draft was saved by a newer native app."},
        {"40", "This draft was saved by a newer native app."},
        {"0", "This draft file has format version 0, which no native app writes, so it was not read."},
        {"-3", "This draft file has format version -3, which no native app writes, so it was not read."},
        {"1.5", "This draft file's format version is not a whole number, so it was not read."},
        {"\"1\"", "This draft file's format version is not a whole number, so it was not read."},
    };
    for (const auto &[version, sentence] : cases) {
        write(store.draftFile(id), std::string(R"({"version": )") + version
                                       + R"(, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": "", "pending": []})");
        try {
            store.read(id);
            ADD_FAILURE() << version;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), sentence) << version;
        }
    }
    write(store.workspaceFile(), R"({"version": 0, "provider": "codex"})");
    try {
        store.readWorkspace();
        ADD_FAILURE();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "This workspace file has format version 0, which no native app writes, so it was not read.");
    }
}

TEST_F(LocalStoreTest, RefusesMissingKeys)
{
    write(store.draftFile(id), R"({"version": 1, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": ""})");
    EXPECT_THROW(store.read(id), std::exception);
    write(store.draftFile(id), R"({"version": 1, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": "", "pending": []})");
    EXPECT_FALSE(store.read(id)->historyReloadRequired);
    EXPECT_EQ(store.read(id)->codexUsage, std::nullopt);
    EXPECT_EQ(store.read(id)->promptCache, std::nullopt);
    EXPECT_EQ(store.read(id)->quorlSenders, QuorlSenders());
    write(store.draftFile(id), R"({"version": 1, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": "", "pending": [],
        "codexUsage": {"total": {"total": 1, "input": 1, "output": 0}, "last": {"total": 1, "input": 1, "output": 0}}})");
    EXPECT_THROW(store.read(id), std::exception);
    write(store.draftFile(id), R"({"version": 1, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": "", "pending": [],
        "promptCache": {"messageID": "m", "lastRequestAt": 0, "ttl": 300}})");
    EXPECT_THROW(store.read(id), std::exception);
    write(store.draftFile(id), R"({"version": 1, "draft": "", "attachments": [], "model": "", "effort": "", "permissionMode": "", "pending": [],
        "quorlSenders": [{"id": "m0"}]})");
    EXPECT_THROW(store.read(id), std::exception);
}

// Which messages were Quorl's is left out of a file that has none, so a
// conversation Quorl never wrote into keeps the file it always had.
TEST_F(LocalStoreTest, WritesNoQuorlSendersWhenThereAreNone)
{
    store.write(id, ConversationLocalState());
    std::ifstream file(store.draftFile(id));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(JSONValue::decode(text)["quorlSenders"].isNull()) << text;
}

TEST_F(LocalStoreTest, RoundTripsTheWorkspaceAndReadsTheOlderForm)
{
    NativeWorkspaceState state;
    state.provider = "claude";
    state.section = "home";
    state.projects = {{"/p", "epics", id, std::array<double, 4>{1.5, 2, 800, 600}}};
    store.writeWorkspace(state);
    EXPECT_EQ(store.readWorkspace(), state);
    write(store.workspaceFile(), R"({"version": 1, "provider": "codex", "project": "/old", "section": "git"})");
    const auto older = store.readWorkspace();
    ASSERT_EQ(older->windows().size(), 1u);
    EXPECT_EQ(older->windows()[0].project, "/old");
    write(store.workspaceFile(), R"({"version": 3, "provider": "codex"})");
    EXPECT_THROW(store.readWorkspace(), QuorlError);
}

TEST_F(LocalStoreTest, AttachmentsStayInsideTheirFolder)
{
    const fs::path attachments = root / "Attachments";
    write(attachments / "A-a.png", "png");
    const ConversationAttachment loaded = loadAttachment({"A", "a.png", "image/png", "A-a.png"}, attachments);
    EXPECT_EQ(loaded.data, QByteArray("png"));
    EXPECT_EQ(storedAttachment(loaded, attachments).filename, "A-a.png");
    EXPECT_EQ(storedAttachment(loaded, attachments).id, "A");
    for (const char *name : {"", ".", "..", "sub/x", "../x"})
        EXPECT_THROW(loadAttachment({"A", "a", "t", name}, attachments), QuorlError) << name;
    write(root / "outside", "secret");
    fs::create_symlink(root / "outside", attachments / "link");
    try {
        loadAttachment({"A", "a", "t", "link"}, attachments);
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Saved attachment leaves native storage.");
    }
    ConversationAttachment elsewhere = loaded;
    elsewhere.path = root / "outside";
    EXPECT_THROW(storedAttachment(elsewhere, attachments), QuorlError);
    elsewhere.path.reset();
    EXPECT_THROW(storedAttachment(elsewhere, attachments), QuorlError);
}

TEST(ConversationCodeRun, RefusesWhatATerminalCannotRun)
{
    QTemporaryDir dir;
    const fs::path cwd(dir.path().toStdString());
    EXPECT_NO_THROW(ConversationCodeRun::validate("ls", cwd));
    EXPECT_NO_THROW(ConversationCodeRun::validate(std::string(131'072, 'x'), cwd));
    for (const std::string &command : {std::string(" \n"), std::string("a\0b", 3), std::string(131'073, 'x')})
        EXPECT_THROW(ConversationCodeRun::validate(command, cwd), QuorlError);
    try {
        ConversationCodeRun::validate("ls", cwd / "gone");
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The conversation\u2019s working directory no longer exists.");
    }
}

} // namespace
} // namespace quorl
