#include "app/agent_client_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/setup_refresh_chain.h"
#include "conversations/conversation_opening.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_wiring.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/database/project_identity.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"
#include "record/record_test_support.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTimer>

#include <fstream>

#include <sys/stat.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// The real engine behind the real agent client, which talks to the fake
// bridge as it would to the real one.
class EngineBridgeTest : public AgentClientTest {
protected:
    EngineBridgeTest()
    {
        std::filesystem::create_directories(project);
        placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(project)));
        lifecycle = &engines;
    }
    // A setup refresh that is still running keeps the record, whose jobs
    // read the fixture's clock, so it ends before the fixture does.
    ~EngineBridgeTest() override
    {
        if (root && session)
            waitUntil([&] { return !session->projectSetupTask.isActive(); });
    }

    void open(const FakePeerScript &bridge)
    {
        usePeer(FakePeer::bridge, bridge);
        makeRoot();
        session = root->openSession(project);
        ASSERT_TRUE(session);
        testing::runTask(session->recordSettled());
        engine = dynamic_cast<LifecycleEngine *>(session->agentTools().get());
        ASSERT_TRUE(engine);
    }

    void writeReadme(const std::string &text) const { std::ofstream(project / "README.md") << text; }

    ConversationOpening opening(ConversationRole role) const
    {
        return ConversationOpening{role, std::nullopt, std::nullopt, "The record.", std::nullopt, std::nullopt, {}};
    }

    // The sentence `open` fails with, or empty when it opens.
    std::string openFailure(ConversationRole role, std::optional<ConversationAbout> about = std::nullopt)
    {
        try {
            runTask(engine->open(role, about, project, opening(role), "Work"));
        } catch (const QuorlError &error) {
            return error.message();
        } catch (const std::exception &error) {
            return error.what();
        }
        return {};
    }

    QUuid addItem(const std::string &title)
    {
        return runTask(session->record()->insert(
                           Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
                                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional)))
            .id;
    }

    EngineWiring engines;
    AppModel *session = nullptr;
    LifecycleEngine *engine = nullptr;
};

JSONValue toolCall(const std::string &conversation, const std::string &tool, int id)
{
    return requestStep("tool/call", JSONValue::makeObject({{"conversationId", conversation},
                                                           {"tool", tool},
                                                           {"arguments", JSONValue::makeObject()},
                                                           {"role", "developer"}}),
                       id);
}

TEST_F(EngineBridgeTest, ToolCallsOfTheBridgeAreRefusedWithTheEnginesSentences)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {toolCall("$params.conversationId", "Note", 1),
                                                 toolCall("$params.conversationId", "run_gate", 2),
                                                 toolCall("$params.conversationId", "write_plan", 3),
                                                 toolCall("$params.conversationId", "note", 4)}));
    const Conversation saved = save(Provider::claude, ConversationRole::retro);
    open(bridge);
    root->dispatchInput(*runtime(saved), message("Go on", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(4).has_value(); }));

    const auto error = [&](int id) { return (*bridge.answer(id))["error"]; };
    const auto refused = [](const std::string &sentence) {
        return JSONValue::makeObject({{"code", -32000}, {"message", sentence}});
    };
    EXPECT_EQ(error(1), refused("Quorl has no tool named Note."));
    EXPECT_EQ(error(2), refused("Only the developer, the coordinator for its own epic, or the release agent for its "
                                "release (the person and Quorl run gates from the app) may call run_gate; this is a "
                                "retro conversation."));
    EXPECT_EQ(error(3), refused("Only the planner may call write_plan; this is a retro conversation."));
    // The note tool passes every check and refuses its arguments, having
    // recorded the conversation as the retro it is.
    EXPECT_EQ(error(4), refused("note: about is missing."));
    const auto rows = runTask(session->record()->list<RoleConversation>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, saved.id);
    EXPECT_EQ(rows[0].role, ConversationRole::retro);
}

TEST_F(EngineBridgeTest, APlannersOpeningQuotesTheReadmeAndADevelopersDoesNot)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    writeReadme("# Shop\n\nA shop that sells bread before dawn.\n");
    open(bridge);
    const QUuid item = addItem("Checkout");

    const auto planner = runTask(engine->open(ConversationRole::planner,
                                              ConversationAbout{ConversationAboutKind::item, item}, project,
                                              opening(ConversationRole::planner), "Plan checkout"));
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 1; }));
    const auto developer = runTask(engine->open(ConversationRole::developer, std::nullopt, project,
                                                opening(ConversationRole::developer), "Build"));
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 2; }));

    const auto starts = bridge.received("turn/start");
    const std::string planned = starts[0]["params"]["text"].string().value_or("");
    const std::string built = starts[1]["params"]["text"].string().value_or("");
    EXPECT_NE(planned.find("A shop that sells bread before dawn."), std::string::npos);
    EXPECT_EQ(built.find("A shop that sells bread before dawn."), std::string::npos);
    EXPECT_EQ(starts[0]["params"]["conversationId"].string(), uppercaseUUID(planner->id()));
    EXPECT_EQ(planner->record().title, "Plan checkout");
    ASSERT_TRUE(planner->record().subject);
    EXPECT_EQ(planner->record().subject->id, item.toString(QUuid::WithoutBraces).toLower().toStdString());

    const auto rows = runTask(session->record()->list<RoleConversation>());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(runTask(session->record()->fetch<RoleConversation>(planner->id()))->aboutID, item);
    EXPECT_EQ(runTask(session->record()->fetch<RoleConversation>(developer->id()))->role,
              ConversationRole::developer);
}

TEST_F(EngineBridgeTest, TheBridgesUsageNoticesLandOnTheConversationsStretch)
{
    const auto usage = [](JSONValue counts) {
        counts.set("conversationId", "$params.conversationId");
        return notifyStep("session/usage", std::move(counts));
    };
    // The agent reports that it works and, in the same breath, what it
    // spent.
    const JSONValue running = notifyStep(
        "session/state",
        JSONValue::makeObject(
            {{"conversationId", "$params.conversationId"}, {"loopState", "running"}, {"foreground", true}}));
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {running, usage(JSONValue::makeObject({{"note", "no counts"}})),
                                                 usage(JSONValue::makeObject({{"input", 5}, {"output", 7}})),
                                                 usage(JSONValue::makeObject({{"cacheRead", 3}}))}));
    open(bridge);
    const auto developer = runTask(engine->open(ConversationRole::developer, std::nullopt, project,
                                                opening(ConversationRole::developer), "Build"));
    const auto stretches = [&] {
        return runTask(session->record()->perform(
            [id = developer->id()](StoreSession &record) { return stretchesFor(record, id); }));
    };
    const auto spent = [&] {
        TokenCount total;
        for (const Stretch &stretch : stretches())
            total += stretch.tokens;
        return total;
    };
    ASSERT_TRUE(waitUntil([&] { return spent().cacheRead == 3; })) << session->issue().value_or("");
    EXPECT_EQ(spent(), (TokenCount{5, 7, 3, 0}));
    // The counts went to the stretch the reported work opened, not to
    // stretches of their own. (The sent opening may have had a working
    // stretch of its own before the reply ended it.)
    const auto kept = stretches();
    const auto open = std::find_if(kept.begin(), kept.end(), [](const Stretch &stretch) { return stretch.isOpen(); });
    ASSERT_NE(open, kept.end());
    EXPECT_EQ(open->kind, StretchKind::working);
    EXPECT_EQ(open->tokens, (TokenCount{5, 7, 3, 0}));
    EXPECT_FALSE(session->issue());
}

TEST_F(EngineBridgeTest, ACoordinatorWaitsForAReadmeWithProse)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    writeReadme("# Shop\n\n![build](badge.svg)\n");
    open(bridge);
    const std::size_t listed = root->conversations().size();

    EXPECT_EQ(openFailure(ConversationRole::coordinator),
              "The planner needs the README to say what the project is and what sets it apart. README.md says "
              "nothing beyond its title. Fill it in first: the project manager can write it with you.");
    EXPECT_EQ(root->conversations().size(), listed);
    const auto inputs = runTask(session->record()->list<Input>());
    EXPECT_EQ(inputs.size(), 1u);

    fs::remove(project / "README.md");
    EXPECT_NE(openFailure(ConversationRole::coordinator).find("README.md is missing"), std::string::npos);
    EXPECT_TRUE(bridge.received("turn/start").empty());
}

TEST_F(EngineBridgeTest, AConversationTheRecordCannotHoldIsNeverSetWorking)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    open(bridge);
    const QUuid missing = QUuid::createUuid();

    EXPECT_NE(openFailure(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, missing}), "");
    ASSERT_FALSE(root->conversations().empty());
    const auto made = root->conversations().front();
    EXPECT_EQ(made->record().role, ConversationRole::developer);
    EXPECT_FALSE(made->busy());
    EXPECT_TRUE(made->outgoing().empty());
    EXPECT_TRUE(runTask(session->record()->list<RoleConversation>()).empty());
    EXPECT_TRUE(bridge.received("turn/start").empty());
}

TEST_F(EngineBridgeTest, AnUnsafeReadmeEndsInASentenceWhileTheAppKeepsRunning)
{
    FakePeerScript bridge(FakePeer::bridge);
    open(bridge);
    const fs::path outside = home / "credentials.txt";
    std::ofstream(outside) << "token=secret\n";
    struct Case {
        const char *name;
        std::function<void()> place;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {"a link outside the project", [&] { fs::create_symlink(outside, project / "README.md"); },
         "This path is outside the selected project."},
        {"a pipe",
         [&] {
             if (mkfifo((project / "README.md").c_str(), 0600) != 0)
                 ADD_FAILURE() << "no pipe";
         },
         ""},
    };
    for (const Case &readme : cases) {
        SCOPED_TRACE(readme.name);
        fs::remove(project / "README.md");
        readme.place();
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(0);
        const std::string failure = openFailure(ConversationRole::planner);
        if (!readme.sentence.empty()) {
            EXPECT_EQ(failure, readme.sentence);
        }
        EXPECT_FALSE(failure.empty());
        EXPECT_EQ(failure.find("secret"), std::string::npos);
        EXPECT_GT(ticks, 0);
    }
    EXPECT_TRUE(bridge.received("turn/start").empty());
}

// A README past the size that is read is no unsafe one: its beginning,
// read away from the main thread too, opens the planner.
TEST_F(EngineBridgeTest, AReadmeLongerThanIsReadOpensThePlannerWhileTheAppKeepsRunning)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    open(bridge);
    std::ofstream(project / "README.md") << "# Shop\n\nA shop that sells loose tea.\n" << std::string(3 * 1024 * 1024, 'a');
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    EXPECT_EQ(openFailure(ConversationRole::planner), "");
    EXPECT_GT(ticks, 0);
    ASSERT_TRUE(waitUntil([&] { return !bridge.received("turn/start").empty(); }));
    EXPECT_NE(bridge.received("turn/start")[0].encode().find("A shop that sells loose tea."), std::string::npos);
}

} // namespace
} // namespace quorl::testing
