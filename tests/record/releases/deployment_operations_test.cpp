#include "release_fixture.h"

#include "record/releases/deployment_operations.h"
#include "record/releases/release_queries.h"

namespace quorl::testing {
namespace {

using DeploymentOperationsTest = ReleaseTest;

TEST_F(DeploymentOperationsTest, KeepsADeploymentByItsTrimmedName)
{
    const Deployment made = setDeployment(session(), "  Web\n", "make deploy ", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(made.name, "Web");
    EXPECT_EQ(made.deployCommand, "make deploy ");
    EXPECT_EQ(made.position, 1);
    EXPECT_FALSE(made.smokeCommand);
    EXPECT_FALSE(made.cwd);

    const Deployment dressed = setDeployment(session(), "Web", std::nullopt, " curl -f site ", "site", std::nullopt);
    EXPECT_EQ(dressed.id, made.id);
    EXPECT_EQ(dressed.deployCommand, "make deploy ");
    EXPECT_EQ(dressed.smokeCommand, " curl -f site ");
    EXPECT_EQ(dressed.cwd, "site");

    const Deployment kept = setDeployment(session(), "Web", "make ship", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(kept.deployCommand, "make ship");
    EXPECT_EQ(kept.smokeCommand, " curl -f site ");
    EXPECT_EQ(kept.cwd, "site");

    const Deployment cleared = setDeployment(session(), "Web", std::nullopt, " \n ", "", std::nullopt);
    EXPECT_FALSE(cleared.smokeCommand);
    EXPECT_FALSE(cleared.cwd);
    EXPECT_EQ(deployments(session()).size(), 1u);
}

TEST_F(DeploymentOperationsTest, RefusesWhatItCannotKeep)
{
    addDeployment("Web");
    EXPECT_REFUSED(setDeployment(session(), " Docs ", std::nullopt, "check", std::nullopt, std::nullopt),
                   "\u2018Docs\u2019 is a new deployment and needs its deploy command.");
    EXPECT_REFUSED(setDeployment(session(), "Docs", "make docs", std::nullopt, std::nullopt, 0),
                   "A deployment's place in the order is 1 or more.");
    EXPECT_REFUSED(setDeployment(session(), "Web", std::nullopt, std::nullopt, std::nullopt, -3),
                   "A deployment's place in the order is 1 or more.");
    EXPECT_REFUSED(setDeployment(session(), "Docs", " ", std::nullopt, std::nullopt, std::nullopt),
                   "A deployment's deploy command cannot be empty.");
    EXPECT_REFUSED(removeDeployment(session(), "web"), "There is no deployment called \u2018web\u2019.");
    EXPECT_REFUSED(removeDeployment(session(), " Web"), "There is no deployment called \u2018 Web\u2019.");
}

TEST_F(DeploymentOperationsTest, KeepsTheWorkingFolderInsideTheProject)
{
    const Deployment web = addDeployment("Web");
    struct Case {
        std::string cwd;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"site", true},
        {"site/public/", true},
        {"site/../docs", true},
        {"./", true},
        {"a/b/../..", true},
        {"..site", true},
        {"/etc", false},
        {"/", false},
        {"//srv/site", false},
        {"..", false},
        {"../sibling", false},
        {"site/../../elsewhere", false},
        {"a/./../../b", false},
        {"./../..", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cwd);
        if (c.inside) {
            EXPECT_EQ(setDeployment(session(), "Web", std::nullopt, std::nullopt, c.cwd, std::nullopt).cwd, c.cwd);
            continue;
        }
        const std::string refusal
            = "A deployment's working folder must be a folder inside the project; \u2018" + c.cwd + "\u2019 is not.";
        EXPECT_REFUSED(setDeployment(session(), "Web", std::nullopt, std::nullopt, c.cwd, std::nullopt), refusal);
        EXPECT_REFUSED(setDeployment(session(), "Docs", "make docs", std::nullopt, c.cwd, std::nullopt), refusal);
    }
    EXPECT_EQ(session().require<Deployment>(web.id).cwd, cases[5].cwd);
}

TEST_F(DeploymentOperationsTest, KeepsTheOrderWithoutGaps)
{
    addDeployment("A");
    addDeployment("B");
    const Deployment c = addDeployment("C");
    EXPECT_EQ(c.position, 3);

    EXPECT_EQ(setDeployment(session(), "C", std::nullopt, std::nullopt, std::nullopt, 1).position, 1);
    EXPECT_EQ(deploymentNames(deployments(session())), (std::vector<std::string>{"C@1", "A@2", "B@3"}));

    EXPECT_EQ(setDeployment(session(), "A", std::nullopt, std::nullopt, std::nullopt, 99).position, 3);
    EXPECT_EQ(deploymentNames(deployments(session())), (std::vector<std::string>{"C@1", "B@2", "A@3"}));

    EXPECT_EQ(setDeployment(session(), "D", "make d", std::nullopt, std::nullopt, 2).position, 2);
    EXPECT_EQ(deploymentNames(deployments(session())), (std::vector<std::string>{"C@1", "D@2", "B@3", "A@4"}));

    removeDeployment(session(), "D");
    EXPECT_EQ(deploymentNames(deployments(session())), (std::vector<std::string>{"C@1", "B@2", "A@3"}));
    EXPECT_EQ(rowCount("deployments"), 4) << "a removed deployment keeps its row";
}

} // namespace
} // namespace quorl::testing
