#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "end_to_end/lifecycle_fixture.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/types/item_scope.h"
#include "shell/start/application_wiring.h"
#include "support/run_task.h"

#include <fstream>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

// The greeter's library: a pattern over the greeting program, one over a
// part the stories never touch and a principle over every shell script.
// Each start of the matcher script is counted by the `node` the
// application finds first, which runs the real one.
class StoryPatternsEndToEndTest : public LifecycleEndToEndTest {
protected:
    void beforeStart() override
    {
        writeFileAtomically(project() / ".quorl/patterns/greeting.md",
                            "---\nname: Greeting\nmatchCriteria:\n  globs:\n  - greet.sh\n---\nGreet in one line.\n");
        writeFileAtomically(project() / ".quorl/patterns/billing.md",
                            "---\nname: Billing\nmatchCriteria:\n  globs:\n  - billing/**\n---\nCount in whole cents.\n");
        writeFileAtomically(project() / "docs/scripts.md",
                            "---\nname: Scripts\nmatchCriteria:\n  globs:\n  - \"*.sh\"\n---\nScripts run under plain sh.\n");
        git(project(), {QStringLiteral("add"), QStringLiteral(".quorl"), QStringLiteral("docs")});
        git(project(), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Library")});

        const fs::path counting = home() / "counting-node";
        writeFileAtomically(counting / "node", "#!/bin/sh\ncase \"$*\" in *ProjectTools/matching.mjs*) echo start >> \""
                                                   + matcherStarts().string() + "\";; esac\nexec /usr/bin/env PATH=\""
                                                   + appEnvironment["PATH"] + "\" node \"$@\"\n");
        fs::permissions(counting / "node", fs::perms::owner_all);
        appEnvironment["PATH"] = counting.string() + ":" + appEnvironment["PATH"];
    }

    fs::path matcherStarts() const { return home() / "matcher-starts.log"; }
    int matcherStartCount() const
    {
        std::ifstream log(matcherStarts());
        int lines = 0;
        for (std::string line; std::getline(log, line);)
            ++lines;
        return lines;
    }
    // The bodies the service was sent that hold `text`.
    std::vector<std::string> requestsHolding(const std::string &text) const
    {
        std::vector<std::string> found;
        for (const JSONValue &entry : service->requests()) {
            const std::string body = entry["body"].encode();
            if (body.find(text) != std::string::npos)
                found.push_back(body);
        }
        return found;
    }
};

// The first story's scope is the greeting program: its developer, through
// the real agent program, starts from the pattern and the principle that
// cover it and not from the other pattern, and the pick-up asked the
// matcher once for all of them.
TEST_F(StoryPatternsEndToEndTest, AStorysDeveloperStartsFromThePatternsCoveringItsScopeAskedOfTheMatcherOnce)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories, [&](const std::vector<Item> &planned) {
        const Scope scope = runTask(store().insert(Scope("Greeting", ScopeKind::feature)));
        runTask(store().insert(ScopePath(scope.id, "greet.sh")));
        runTask(store().insert(ItemScope(planned[0].id, scope.id)));
    }));

    ASSERT_TRUE(awaitRecord("the first story's developer asked the model", [&] {
        return !requestsHolding("Greet in one line.").empty();
    }));
    const std::vector<std::string> opened = requestsHolding("Greet in one line.");
    EXPECT_NE(opened.front().find("Scripts run under plain sh."), std::string::npos);
    EXPECT_EQ(opened.front().find("Count in whole cents."), std::string::npos);
    EXPECT_EQ(matcherStartCount(), 1);
}

} // namespace
} // namespace quorl::testing
