#include "engine_fixture.h"
#include "record_builders.h"
#include "tools/catalogue_properties.h"

#include "record/uuid_text.h"

#include <QDir>

#include <regex>
#include <set>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A tool's arguments as JSON text, with "{path}" standing for the folder or
// file the case names.
std::string withPath(std::string arguments, const std::string &path)
{
    const std::string encoded = JSONValue(path).encode();
    arguments.replace(arguments.find("\"{path}\""), 8, encoded);
    return arguments;
}

// Every argument of the catalogue whose description says it names a folder
// or file, as "tool.argument" ("tool.list[].member" inside a list).
std::set<std::string> pathArgumentsOfTheCatalogue()
{
    const std::regex names(R"(\b(folders?|files?|paths?|director(y|ies))\b)", std::regex::icase);
    std::set<std::string> found;
    forEachCatalogueArgument([&](const std::string &path, const std::string &, const JSONValue &schema) {
        if (std::regex_search(schema["description"].string().value_or(""), names))
            found.insert(path);
    });
    return found;
}

class ToolPathArgumentsTest : public EngineTest {
protected:
    void SetUp() override
    {
        openProject();
        fs::create_directories(project / "app");
        fs::create_directories(outside);
        fs::create_directory_symlink(outside, project / "away");
        fs::create_directory_symlink(project.parent_path(), project / "up");
        fs::create_directories(worktree);
        runTask(store().insert(environmentRecord(1, worktree.string())));
        runTask(store().insert(surfaceRecord("Web")));
        fs::create_directories(prototypes);
        fs::create_directory_symlink(outside, prototypes / "away");
        manager = conversation(ConversationRole::projectManager);
        developer = conversation(ConversationRole::developer);
        planner = conversation(ConversationRole::planner, subjectOf("item", addItem("Try a darker theme")));
        const JSONValue registered = call(withArguments(*developer, "register_service", ConversationRole::developer,
                                                        R"({"name": "web", "command": "npm run dev"})"));
        serviceID = registered["service_id"].string().value_or("");
    }

    static AgentToolCall withArguments(const ConversationRuntime &caller, const std::string &tool,
                                       ConversationRole role, const std::string &arguments)
    {
        AgentToolCall made = toolCall(caller, tool, role);
        made.arguments = JSONValue::decode(arguments);
        return made;
    }

    fs::path outside = project.parent_path() / "outside";
    fs::path worktree = project.parent_path() / "worktrees" / "env-1";
    fs::path prototypes = state / "prototypes";
    std::shared_ptr<ConversationRuntime> manager;
    std::shared_ptr<ConversationRuntime> developer;
    std::shared_ptr<ConversationRuntime> planner;
    std::string serviceID;
};

// Quorl runs commands, makes worktrees and opens files where these
// arguments lead, so each is judged by where its links lead and not only by
// its text: a link inside the project to a folder outside leads outside. A
// new argument of the catalogue that names a folder or file joins this
// table, or the list of those Quorl only keeps as text.
TEST_F(ToolPathArgumentsTest, EveryFolderOrFileArgumentIsJudgedWhereItsLinksLead)
{
    const std::string outsideFolder = fs::weakly_canonical(outside).string();
    const std::string besideProject = fs::weakly_canonical(project.parent_path()).string();
    const std::string checkout = project.string();
    const std::string notInCheckout = " is outside your checkout (" + checkout
                                      + "). Give it relative to the project root, such as apps/ios: every gate runs "
                                        "the test in its own checkout.";
    const std::string scratchLivesIn = "Scratch prototypes live in " + fs::weakly_canonical(prototypes).string()
                                       + ", and ";
    const std::string serviceOutside = ", outside the project and its worktrees; a service runs in one of them or a "
                                       "folder inside it.";
    struct Case {
        const char *argument;
        std::shared_ptr<ConversationRuntime> caller;
        ConversationRole role;
        std::string arguments;
        std::string path;
        std::string refusal;
    };
    const std::string service = R"({"name": "api", "command": "serve", "cwd": "{path}"})";
    const std::string test = R"({"name": "Web", "kind": "e2e", "command": "npm test", "proves": "p", "cwd": "{path}"})";
    const std::string deployment = R"({"name": "web", "deploy": "make deploy", "cwd": "{path}"})";
    const std::string settings = R"({"worktree_directory": "{path}"})";
    const std::string started = R"({"service_id": ")" + serviceID + R"(", "pid": 4000000, "log_path": "{path}"})";
    const std::string prototype = R"({"surface": "Web", "mode": "scratch", "settled": "Dark reads.", "path": "{path}"})";
    const std::vector<Case> cases{
        {"register_service.cwd", developer, ConversationRole::developer, service, "app", ""},
        {"register_service.cwd", developer, ConversationRole::developer, service, worktree.string(), ""},
        {"register_service.cwd", developer, ConversationRole::developer, service, "away",
         "register_service: cwd " + checkout + "/away leads to " + outsideFolder + serviceOutside},
        {"register_service.cwd", developer, ConversationRole::developer, service, "/",
         "register_service: cwd / leads to /" + serviceOutside},
        {"register_service.cwd", developer, ConversationRole::developer, service, "../../../../../../../../../../../../",
         "register_service: cwd / leads to /" + serviceOutside},
        {"propose_test.cwd", developer, ConversationRole::developer, test, "app", ""},
        {"propose_test.cwd", developer, ConversationRole::developer, test, "away/web",
         "propose_test: cwd away/web" + notInCheckout + " It leads to " + outsideFolder + "/web."},
        {"propose_test.cwd", developer, ConversationRole::developer, test, "away/..",
         "propose_test: cwd away/.." + notInCheckout + " It leads to " + besideProject + "."},
        {"set_deployment.cwd", manager, ConversationRole::projectManager, deployment, "app", ""},
        {"set_deployment.cwd", manager, ConversationRole::projectManager, deployment, "away",
         "A deployment's working folder must be a folder inside the project; \u2018away\u2019 is not: it leads to "
             + outsideFolder + "."},
        {"set_deployment.cwd", manager, ConversationRole::projectManager, deployment, "away/../app",
         "A deployment's working folder must be a folder inside the project; \u2018away/../app\u2019 is not: it leads "
         "to " + besideProject + "/app."},
        {"set_project_settings.worktree_directory", manager, ConversationRole::projectManager, settings, "../trees", ""},
        {"set_project_settings.worktree_directory", manager, ConversationRole::projectManager, settings, "up",
         "set_project_settings: worktree_directory \u2018up\u2019 resolves to " + besideProject
             + ", which holds the project, the home folder or the whole disk; give a folder of its own beside the "
               "project, such as ../"
             + project.filename().string() + "-worktrees."},
        {"service_started.log_path", developer, ConversationRole::developer, started, "app/dev.log", ""},
        {"service_started.log_path", developer, ConversationRole::developer, started, "away/dev.log",
         "service_started: log_path away/dev.log leads to " + outsideFolder
             + "/dev.log, outside the project, its worktrees and its logs folder."},
        {"record_prototype.path", planner, ConversationRole::planner, prototype, (prototypes / "dark").string(), ""},
        {"record_prototype.path", planner, ConversationRole::planner, prototype, (prototypes / "away" / "dark").string(),
         scratchLivesIn + (prototypes / "away" / "dark").string()
             + " lies outside it: build the prototype in a folder there and record that path."},
    };
    std::set<std::string> judged;
    for (const Case &example : cases) {
        SCOPED_TRACE(std::string(example.argument) + " " + example.path);
        judged.insert(example.argument);
        const std::string tool = std::string(example.argument).substr(0, std::string(example.argument).find('.'));
        EXPECT_EQ(refusal(withArguments(*example.caller, tool, example.role, withPath(example.arguments, example.path))),
                  example.refusal);
    }

    // What Quorl keeps only as text to show or to match paths the repository
    // lists, never a place it runs, reads or makes anything in.
    const std::set<std::string> keptAsText{"report_review.findings[].where", "finding.where", "set_scope.paths"};
    std::set<std::string> named = judged;
    named.insert(keptAsText.begin(), keptAsText.end());
    EXPECT_EQ(pathArgumentsOfTheCatalogue(), named);
}

} // namespace
} // namespace quorl::testing
