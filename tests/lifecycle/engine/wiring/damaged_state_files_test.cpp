#include "app/agents/claude_accounts_file.h"
#include "app/app_model_fixture.h"
#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "conversations/conversation_local_store.h"
#include "conversations/transcript/cut_short_mark.h"
#include "conversations/usage/context_limits.h"
#include "core/scheduled/scheduled_message_store.h"
#include "lifecycle/engine/engine_wiring.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "support/not_a_file.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// Where one of Quorl's state files lies, and how a sound one is made there.
struct StateFile {
    const char *name;
    std::function<fs::path(const fs::path &state, const fs::path &project, const QUuid &conversation)> place;
    // Writes a sound file (the conversation list and the record are made
    // by the fixture already).
    std::function<void(const fs::path &file, const fs::path &project, const QUuid &conversation)> make;
};

std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void replace(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

const QUuid projectIDOf(const fs::path &project)
{
    std::filesystem::create_directories(project);
    return ProjectIdentity::ensure(project);
}

std::vector<StateFile> stateFiles()
{
    const auto inState = [](const char *name) {
        return [name](const fs::path &state, const fs::path &, const QUuid &) { return state / name; };
    };
    const auto inRecordFolder = [](const char *name) {
        return [name](const fs::path &state, const fs::path &project, const QUuid &) {
            return ProjectStore::databaseURL(state, projectIDOf(project)).parent_path() / name;
        };
    };
    const auto nothing = [](const fs::path &, const fs::path &, const QUuid &) {};
    return {
        {"settings.json", inState("settings.json"),
         [](const fs::path &file, const fs::path &, const QUuid &) {
             AppSettings settings;
             settings.notifyWhenNeeded = false;
             settings.write(file.parent_path());
         }},
        {"context-limits.json", inState("context-limits.json"),
         [](const fs::path &file, const fs::path &, const QUuid &) { ContextLimits().write(file.parent_path()); }},
        {"claude-accounts.json", inState("claude-accounts.json"),
         [](const fs::path &file, const fs::path &, const QUuid &) {
             ClaudeAccountsFile({ClaudeAccountSlot::primary, {"account-2", std::nullopt}}, {}).write(file.parent_path());
         }},
        {"recent-projects.json", inState("recent-projects.json"),
         [](const fs::path &file, const fs::path &project, const QUuid &) {
             RecentProjectStore(file.parent_path()).write({project.string(), "/work/elsewhere"});
         }},
        {"cut-short.json", inState("cut-short.json"),
         [](const fs::path &file, const fs::path &, const QUuid &conversation) {
             CutShortStore(file).write(
                 {{conversation, CutShortMark{CutShortMark::Reason::restart, Date(), std::nullopt, std::nullopt}}});
         }},
        {"scheduled-messages.json", inState("scheduled-messages.json"),
         [](const fs::path &file, const fs::path &, const QUuid &conversation) {
             ScheduledMessageStore(file).add(
                 ScheduledMessage::create(conversation, "Good morning.", "default", Date(), Date()));
         }},
        {"workspace.json", inState("workspace.json"),
         [](const fs::path &file, const fs::path &project, const QUuid &) {
             ConversationLocalStore(file.parent_path()).writeWorkspace({"stories", project.string(), std::nullopt, "claude", {}});
         }},
        {"a conversation's draft",
         [](const fs::path &state, const fs::path &, const QUuid &conversation) {
             return ConversationLocalStore(state).draftFile(conversation);
         },
         [](const fs::path &file, const fs::path &, const QUuid &conversation) {
             ConversationLocalState draft;
             draft.draft = "half a thought";
             ConversationLocalStore(file.parent_path().parent_path()).write(conversation, draft);
         }},
        {"quorl.sqlite", inState("quorl.sqlite"), nothing},
        {"record.sqlite", inRecordFolder("record.sqlite"), nothing},
        {"queue.json", inRecordFolder("queue.json"),
         [](const fs::path &file, const fs::path &, const QUuid &) { QueueState{true, std::nullopt, std::nullopt}.save(file); }},
    };
}

// Every sentence a model the project window shows holds about the start.
std::vector<std::string> sentences(AppModel &root, AppModel *session)
{
    std::vector<std::optional<std::string>> found{root.issue(), root.shared().settingsIssue(),
                                                  root.shared().recentProjectsIssue()};
    if (session) {
        found.push_back(session->issue());
        found.push_back(session->recordIssue());
        if (auto *queue = dynamic_cast<LifecycleQueue *>(session->queue()))
            found.push_back(queue->issue());
    }
    for (const auto &runtime : root.conversations())
        found.push_back(runtime->localStateError());
    std::vector<std::string> said = root.shared().startUpProblems();
    for (auto &sentence : found)
        if (sentence)
            said.push_back(*sentence);
    return said;
}

std::string joined(const std::vector<std::string> &said)
{
    std::string text;
    for (const std::string &sentence : said)
        text += "\n  " + sentence;
    return text;
}

// One start of Quorl on a state folder in which the test spoils one file
// between the making of the folder and the start.
struct SpoiltStart {
    AppModelFixture app;
    EngineWiring wiring;
    const fs::path project = app.makeProject("shop");
    const Conversation kept = app.saveConversation(project.string(), "Kept");
    const fs::path path;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;

    explicit SpoiltStart(const StateFile &file) : path(file.place(app.state, project, kept.id))
    {
        fs::create_directories(path.parent_path());
    }

    // Starts on the folder as it is now, opens the project and its record
    // and lets its queue look once.
    void start()
    {
        auto services = std::make_shared<AppServices>(*app.services());
        services->lifecycle = &wiring;
        root = std::make_unique<AppModel>(app.codex, app.claude, services, app.state, true, true, true, std::nullopt);
        session = root->openSession(project);
        if (session)
            runTask(session->recordSettled());
        if (auto *queue = session ? dynamic_cast<LifecycleQueue *>(session->queue()) : nullptr)
            EXPECT_TRUE(waitUntil([&] { return queue->ticks() >= 1 && !queue->isLooking(); }));
    }

    void expectNamed(const StateFile &file) const
    {
        const std::vector<std::string> said = sentences(*root, session);
        const std::string named =
            std::string(file.name) == "a conversation's draft" ? path.filename().string() : file.name;
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                [&](const std::string &sentence) { return sentence.find(named) != std::string::npos; }))
            << "nothing names " << named << ":" << joined(said);
    }
};

// Quorl started on each of its state files cut short, emptied or filled with junk:
// the file is kept as it was, a sentence that names it reaches what the
// project window shows, and everything else still loads.
TEST(DamagedStateFiles, EachFileTruncatedEmptiedOrJunkIsKeptReportedByNameAndTheRestLoads)
{
    const struct {
        const char *name;
        std::function<std::string(const std::string &sound)> damage;
    } damages[] = {
        {"truncated", [](const std::string &sound) { return sound.substr(0, sound.size() / 2); }},
        {"junk", [](const std::string &) { return std::string("\x7F\x01 not what Quorl wrote \xFE\xFF", 26); }},
        {"emptied", [](const std::string &) { return std::string(); }},
    };
    for (const StateFile &file : stateFiles()) {
        for (const auto &damage : damages) {
            SCOPED_TRACE(std::string(file.name) + ", " + damage.name);
            SpoiltStart started(file);
            const fs::path &path = started.path;
            file.make(path, started.project, started.kept.id);
            const std::string sound = bytesOf(path);
            ASSERT_FALSE(sound.empty());
            const std::string damaged = damage.damage(sound);
            replace(path, damaged);
            started.start();
            started.expectNamed(file);

            started.root->saveWorkspace();
            // A database is set aside, the record only when it holds nothing
            // SQLite could mistake for a record.
            const bool setAside = std::string(file.name) == "quorl.sqlite"
                                  || (std::string(file.name) == "record.sqlite" && damaged.empty());
            EXPECT_EQ(bytesOf(setAside ? fs::path(path.string() + ".damaged") : path), damaged);

            ASSERT_TRUE(started.session);
            EXPECT_EQ(started.session->project(), started.project);
            if (std::string(file.name) != "record.sqlite" || setAside)
                EXPECT_TRUE(started.session->record());
            if (!setAside)
                EXPECT_TRUE(started.root->runtime(started.kept.id)) << "the saved conversation is listed";
        }
    }
}

// Quorl started with a named pipe or a folder where one of its state files
// belongs: a pipe was opened for reading and waited for ever for a writer,
// with no window. The start finishes, a sentence names the file, what is
// there is left as it was, and everything else still loads.
TEST(DamagedStateFiles, EachFileAPipeOrAFolderIsKeptReportedByNameAndTheStartFinishes)
{
    for (const StateFile &file : stateFiles()) {
        for (const NotAFile &kind : notAFile()) {
            SCOPED_TRACE(std::string(file.name) + ", " + kind.name);
            SpoiltStart started(file);
            fs::remove(started.path);
            kind.make(started.path);
            started.start();
            started.expectNamed(file);

            started.root->saveWorkspace();
            std::error_code error;
            EXPECT_EQ(fs::symlink_status(started.path, error).type(), kind.type) << "left as it was";
            ASSERT_TRUE(started.session);
            EXPECT_EQ(started.session->project(), started.project);
        }
    }
}

} // namespace
} // namespace quorl::testing
