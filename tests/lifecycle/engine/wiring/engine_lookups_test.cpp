#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/gates/engine_gate_subjects.h"
#include "lifecycle/engine/gates/gate_subject.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record_builders.h"
#include "workspace/workspace_git.h"
#include "workspace/workspace_worktrees.h"

#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

LifecycleCaller callerAbout(ConversationRole role, std::optional<ConversationAbout> about)
{
    return LifecycleCaller{fixedID("ca11e7"), role, about, std::nullopt};
}

template<typename T>
std::string awaitedOutcome(QCoro::Task<T> task, const std::function<std::string(const T &)> &shown)
{
    try {
        return shown(runTask(std::move(task)));
    } catch (const QuorlError &error) {
        return error.message();
    }
}

class EngineLookupsTest : public RecordFixture {
protected:
    std::shared_ptr<LifecycleEngine> engine = std::make_shared<LifecycleEngine>(
        store, projectRoot, nullptr, WorkspaceWorktrees::shared(), LifecycleEngine::FreeDiskKB{}, nullptr);

    LifecycleCaller developer = callerAbout(ConversationRole::developer,
                                            ConversationAbout{ConversationAboutKind::story, fixedID("51")});
    LifecycleCaller coordinator = callerAbout(ConversationRole::coordinator,
                                              ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    LifecycleCaller releaseAgent = callerAbout(ConversationRole::releaseAgent,
                                               ConversationAbout{ConversationAboutKind::release, fixedID("7a01")});

    void addWork()
    {
        add(epicRecord("Accounts"), "e1");
        add(epicRecord("Billing"), "e2");
        add(phaseRecord(fixedID("e1"), 0, "Foundations"), "a1");
        add(phaseRecord(fixedID("e1"), 1, "Polish"), "a2");
        add(phaseRecord(fixedID("e2"), 0, "Invoices"), "b1");
        const auto story = [this](std::string title, std::string_view leading, std::string_view epic,
                                  std::string_view phase) {
            Item item = itemRecord(std::move(title), Resolution::story);
            item.epicID = fixedID(epic);
            item.phaseID = fixedID(phase);
            add(item, leading);
        };
        story("Sign-in form", "51", "e1", "a1");
        story("Password reset", "52", "e1", "a2");
        story("Invoice list", "53", "e2", "b1");
        add(itemRecord("Idea"), "54");
        add(releaseRecord(), "7a01");
        add(releaseRecord(), "7a02");
    }

    std::string gate(const LifecycleCaller &caller, JSONValue arguments)
    {
        return awaitedOutcome<GateSubject>(gateSubject(engine, caller, ToolArguments("run_gate", std::move(arguments))),
                                           [](const GateSubject &subject) {
                                               return std::string(rawValue(subject.kind)) + " "
                                                   + subject.subject.toString(QUuid::WithoutBraces).toStdString();
                                           });
    }

    std::string read(JSONValue arguments)
    {
        try {
            const JSONValue answer = runTask(engine->perform("read_record", developer,
                                                             ToolArguments("read_record", std::move(arguments))));
            return answer.string() ? "string: " + *answer.string() : "not a string";
        } catch (const QuorlError &error) {
            return error.message();
        }
    }
};

JSONValue gateCall(const std::string &kind, std::optional<std::string> subject = std::nullopt)
{
    JSONValue arguments = JSONValue::makeObject({{"kind", kind}});
    if (subject)
        arguments = JSONValue::makeObject({{"kind", kind}, {"subject", *subject}});
    return arguments;
}

TEST_F(EngineLookupsTest, HoldsEachRoleToTheGatesItMayRun)
{
    addWork();
    const std::string own = "run_gate: a developer runs the gates of its own story.";
    const std::string notOwnEpic = "run_gate: a coordinator runs the gates of its own epic.";
    const std::string single = "run_gate is for a story, phase or epic gate; Run now on a single test is the "
                               "person\u2019s, from Tests.";
    const std::string notRelease = "run_gate is the release agent's, about its release.";
    const std::string releaseOnly = "run_gate: a release agent runs its release's gate only (kind release).";
    struct Case {
        const LifecycleCaller *caller;
        JSONValue arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {&developer, gateCall("story", "00000051"), "story " + fixedIDText("51")},
        {&developer, gateCall("story", fixedIDText("53")), own},
        {&developer, gateCall("phase", fixedIDText("a1")), "phase " + fixedIDText("a1")},
        {&developer, gateCall("phase", fixedIDText("a2")), own},
        {&developer, gateCall("epic", fixedIDText("e1")), "epic " + fixedIDText("e1")},
        {&developer, gateCall("epic", fixedIDText("e2")), own},
        {&developer, gateCall("release"), notRelease},
        {&developer, gateCall("test", fixedIDText("51")), single},
        {&developer, gateCall("Story", fixedIDText("51")), "run_gate: kind \u2018Story\u2019 is not one of the choices."},
        {&developer, gateCall("story", fixedIDText("54")),
         "run_gate: subject " + fixedIDText("54") + " is not a story in the record. It is the item \u2018Idea\u2019 (" + fixedIDText("54")
             + "). Stories: \u2018Invoice list\u2019 " + fixedIDText("53") + ", \u2018Password reset\u2019 " + fixedIDText("52")
             + ", \u2018Sign-in form\u2019 " + fixedIDText("51") + "."},
        {&coordinator, gateCall("story", fixedIDText("52")), "story " + fixedIDText("52")},
        {&coordinator, gateCall("story", fixedIDText("53")), notOwnEpic},
        {&coordinator, gateCall("phase", "000000a2"), "phase " + fixedIDText("a2")},
        {&coordinator, gateCall("phase", fixedIDText("b1")), notOwnEpic},
        {&coordinator, gateCall("epic", "000000e1"), "epic " + fixedIDText("e1")},
        {&coordinator, gateCall("epic", fixedIDText("e2")), notOwnEpic},
        {&coordinator, gateCall("release", fixedIDText("7a01")), notRelease},
        {&releaseAgent, gateCall("release"), "release " + fixedIDText("7a01")},
        {&releaseAgent, gateCall("release", "00007a01"), "release " + fixedIDText("7a01")},
        {&releaseAgent, gateCall("release", fixedIDText("7a02")), "run_gate: a release agent runs its own release's gate."},
        {&releaseAgent, gateCall("release", " "), "run_gate: subject cannot be empty."},
        {&releaseAgent, gateCall("story"), releaseOnly},
        {&releaseAgent, gateCall("test"), single},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gate(*c.caller, c.arguments), c.expected) << c.arguments.encode();

    // A developer about nothing, or about its epic, has no story to gate.
    const LifecycleCaller unattached = callerAbout(ConversationRole::developer, std::nullopt);
    EXPECT_EQ(gate(unattached, gateCall("story", fixedIDText("51"))), own);
    const LifecycleCaller onEpic =
        callerAbout(ConversationRole::developer, ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    EXPECT_EQ(gate(onEpic, gateCall("epic", fixedIDText("e1"))), own);
}

TEST_F(EngineLookupsTest, RefusesStoryAndEpicLookupsForTheWrongSubject)
{
    addWork();
    const auto shown = [](const QUuid &found) { return found.toString(QUuid::WithoutBraces).toStdString(); };
    const LifecycleCaller onRelease =
        callerAbout(ConversationRole::developer, ConversationAbout{ConversationAboutKind::release, fixedID("7a01")});
    EXPECT_EQ(itemID(onRelease, "merge"), fixedID("7a01"));
    EXPECT_EQ(awaitedOutcome<QUuid>(storyID(engine, onRelease, "merge"), shown),
              "The record has no item " + fixedIDText("7a01") + ".");
    EXPECT_EQ(awaitedOutcome<QUuid>(epicID(engine, onRelease, "merge"), shown),
              "merge acts on an epic, and this conversation is about a release; name the epic.");
    EXPECT_EQ(awaitedOutcome<QUuid>(storyID(engine, developer, "merge"), shown), fixedIDText("51"));
    EXPECT_EQ(awaitedOutcome<QUuid>(epicID(engine, developer, "merge"), shown), fixedIDText("e1"));

    const LifecycleCaller onIdea =
        callerAbout(ConversationRole::planner, ConversationAbout{ConversationAboutKind::item, fixedID("54")});
    EXPECT_EQ(awaitedOutcome<QUuid>(storyID(engine, onIdea, "merge"), shown),
              "merge acts on a story, and \u2018Idea\u2019 is not one yet.");
    EXPECT_EQ(awaitedOutcome<QUuid>(epicID(engine, onIdea, "ask"), shown),
              "\u2018Idea\u2019 is in no epic, and ask acts on an epic.");
    EXPECT_EQ(failureOf([&] { itemID(coordinator, "merge"); }),
              "merge acts on the item or story this conversation is about, and it is about an epic.");
    EXPECT_EQ(
        awaitedOutcome<QUuid>(epicID(engine, callerAbout(ConversationRole::coordinator, std::nullopt), "ask"), shown),
        "ask acts on the epic this conversation is about, and it is about nothing.");
    EXPECT_EQ(failureOf([&] { releaseID(developer, "released"); }),
              "released is the release agent's, about its release.");
}

TEST_F(EngineLookupsTest, FindsTheCheckoutOfTheCallerOrItsStory)
{
    addWork();
    const auto folder = [](const std::filesystem::path &path) { return path.string(); };
    Item story = runTask(store->fetch<Item>(fixedID("51"))).value();
    story.environmentID = add(environmentRecord(1, "/work/env-1"), "ee01").id;
    runTask(store->update(story));
    EXPECT_EQ(awaitedOutcome<std::filesystem::path>(checkout(engine, std::nullopt, fixedID("51")), folder),
              "/work/env-1");
    LifecycleCaller working = developer;
    working.cwd = "/work/own";
    EXPECT_EQ(awaitedOutcome<std::filesystem::path>(checkout(engine, working, fixedID("51")), folder), "/work/own");
    EXPECT_EQ(awaitedOutcome<std::filesystem::path>(checkout(engine, std::nullopt, std::nullopt), folder),
              engine->project().string());
    remove<Environment>(fixedID("ee01"));
    EXPECT_EQ(awaitedOutcome<std::filesystem::path>(checkout(engine, std::nullopt, fixedID("51")), folder),
              engine->project().string());
    EXPECT_EQ(awaitedOutcome<std::filesystem::path>(checkout(engine, std::nullopt, fixedID("404")), folder),
              "The record has no item " + fixedIDText("404") + ".");
}

TEST_F(EngineLookupsTest, VerifiesNamedCommitsInTheCheckoutOrTheProject)
{
    const std::filesystem::path project = engine->project();
    const auto git = [&project](const std::vector<std::string> &arguments) {
        return WorkspaceGit::run(project, arguments, false, 60s).output;
    };
    git({"init", "-q"});
    git({"config", "user.name", "Quorl Test"});
    git({"config", "user.email", "test@quorl.invalid"});
    std::ofstream(project / "README.md") << "# Project\n";
    git({"add", "README.md"});
    git({"commit", "-q", "-m", "First"});
    const std::string head = QString::fromStdString(git({"rev-parse", "HEAD"})).trimmed().toStdString();
    const std::string tree = QString::fromStdString(git({"rev-parse", "HEAD^{tree}"})).trimmed().toStdString();
    const auto commit = [this](std::string text, std::optional<std::filesystem::path> checkout) {
        return awaitedOutcome<std::string>(resolveCommit(engine, std::move(text), std::move(checkout)),
                                           [](const std::string &found) { return found; });
    };
    const auto refusal = [&project](const std::string &text) {
        return "\u2018" + text + "\u2019 is not a commit in " + project.string()
            + ". Commit the work, then show that commit.";
    };
    EXPECT_EQ(commit(" " + head.substr(0, 7) + "\n", project), head);
    EXPECT_EQ(commit("HEAD", std::nullopt), head);
    EXPECT_EQ(commit("-x", project), refusal("-x"));
    EXPECT_EQ(commit(tree, project), refusal(tree));
    EXPECT_EQ(commit("no-such-branch", project), refusal("no-such-branch"));
    // With no checkout the text is still verified, in the project folder.
    EXPECT_EQ(commit(" cafe123 ", std::nullopt), refusal("cafe123"));
}

TEST_F(EngineLookupsTest, AnswersReadRecordWithTheTextAsAJSONString)
{
    add(itemRecord("face"), "1");
    add(epicRecord("Accounts"), "e1");
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", "epic"}, {"id", "Acc"}})).substr(0, 24), "string: # Epic: Accounts");
    EXPECT_TRUE(read(JSONValue::makeObject({{"kind", "item"}, {"id", "face"}}))
                    .starts_with("read_record: no item id starts \u2018face\u2019."));
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", 5}})), "read_record: kind must be text.");
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", "epic"}, {"id", 5}})), "read_record: id must be text.");
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", "epic"}, {"name", 5}})), "read_record: name must be text.");
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", "epic"}, {"id", "Acc"}, {"name", 5}})).substr(0, 24),
              "string: # Epic: Accounts");
    EXPECT_EQ(read(JSONValue::makeObject({{"kind", "epics"}, {"id", 5}})),
              "read_record reads items, stories, epics, phases, subtasks, shows, questions, tests, scopes, surfaces, "
              "findings and releases, not epics.");
}

} // namespace
} // namespace quorl::testing
