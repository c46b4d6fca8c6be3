#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;

struct Refusal {
    const char *name;
    std::function<std::string()> refuse;
    // Empty when the record is to pass.
    std::string expected;
};

template<typename T, typename Change>
Refusal refused(const char *name, T record, Change change, std::string expected)
{
    change(record);
    return {name, [record] { return refusal(record); }, std::move(expected)};
}

template<typename T, typename Change>
Refusal accepted(const char *name, T record, Change change)
{
    return refused(name, std::move(record), change, "");
}

std::vector<Refusal> items()
{
    const Date when = at("2026-01-10T09:00:00.000Z");
    return {
        refused("blank title before everything else", sample::bareItem(),
                [](Item &i) {
                    i.title = "  \n ";
                    i.sourceCount = 0;
                    i.focus = "a\nb";
                },
                "An item's title cannot be empty."),
        refused("never seen", sample::bareItem(), [](Item &i) { i.sourceCount = 0; }, "An item is seen at least once."),
        refused("resolution without its time", sample::bareItem(), [](Item &i) { i.resolution = Resolution::wontDo; },
                "An item's resolution and resolved_at go together."),
        refused("resolution time alone", sample::bareItem(), [when](Item &i) { i.resolvedAt = when; },
                "An item's resolution and resolved_at go together."),
        refused("first sighting alone", sample::bareItem(), [when](Item &i) { i.firstSeenAt = when; },
                "An item's first and last sighting go together."),
        refused("focus of two lines", sample::bareItem(), [](Item &i) { i.focus = "retry\r\npath"; },
                "A story's focus must be one line."),
        refused("written by its own plan", sample::bareItem(), [](Item &i) { i.planItemID = i.id; },
                "An item is not written by its own plan."),
        refused("outcome without a name", sample::bareItem(),
                [when](Item &i) {
                    i.outcome = ItemShape::story;
                    i.outcomeProposedAt = when;
                },
                "An outcome's shape and its name go together."),
        refused("outcome without its proposal time", sample::bareItem(),
                [](Item &i) {
                    i.outcome = ItemShape::story;
                    i.outcomeName = "Sturdy sign-in";
                },
                "An outcome and when it was proposed go together."),
        refused("blank outcome name", sample::bareItem(),
                [when](Item &i) {
                    i.outcome = ItemShape::epic;
                    i.outcomeName = "  ";
                    i.outcomeProposedAt = when;
                },
                "An outcome's name cannot be empty."),
        refused("outcome name of two lines", sample::bareItem(),
                [when](Item &i) {
                    i.outcome = ItemShape::epic;
                    i.outcomeName = "Sturdy\u2028sign-in";
                    i.outcomeProposedAt = when;
                },
                "An outcome's name must be one line."),
        refused("signed off with nothing proposed", sample::bareItem(), [when](Item &i) { i.signedOffAt = when; },
                "Only a proposed outcome is signed off."),
        accepted("signed off with a resolution but no outcome", sample::bareItem(),
                 [when](Item &i) {
                     i.resolution = Resolution::planned;
                     i.resolvedAt = when;
                     i.signedOffAt = when;
                 }),
        accepted("unset focus", sample::bareItem(), [](Item &) {}),
        accepted("every field", sample::fullItem(), [](Item &) {}),
    };
}

std::vector<Refusal> prototypesAndEnvironments()
{
    const Date when = at("2026-02-04T10:00:00.000Z");
    return {
        refused("blank prototype path", sample::barePrototype(), [](Prototype &p) { p.path = " "; },
                "A prototype's path cannot be empty."),
        accepted("settled nothing", sample::barePrototype(), [](Prototype &p) { p.settled = ""; }),
        accepted("checkout at 0", sample::bareEnvironment(), [](Environment &) {}),
        refused("worktree at 0", sample::bareEnvironment(), [](Environment &e) { e.mode = EnvironmentMode::worktree; },
                "Index 0, and only index 0, is the project checkout."),
        refused("checkout at 3", sample::bareEnvironment(), [](Environment &e) { e.index = 3; },
                "Index 0, and only index 0, is the project checkout."),
        refused("negative index before a blank path", sample::bareEnvironment(),
                [](Environment &e) {
                    e.index = -1;
                    e.path = "";
                },
                "An environment index is not negative."),
        refused("user kind without its id", sample::bareEnvironment(),
                [](Environment &e) { e.inUseByKind = EnvironmentUserKind::epic; },
                "What uses an environment needs both its kind and id."),
        refused("user id without its kind", sample::bareEnvironment(),
                [](Environment &e) { e.inUseByID = sample::epicID(); },
                "What uses an environment needs both its kind and id."),
        refused("blank path", sample::bareEnvironment(), [](Environment &e) { e.path = "   "; },
                "An environment's path cannot be empty."),
        refused("closed while up", sample::bareEnvironment(), [when](Environment &e) { e.closedAt = when; },
                "An environment closes by being removed."),
        accepted("removed and closed", sample::fullEnvironment(), [](Environment &) {}),
        accepted("removed, not closed", sample::fullEnvironment(), [](Environment &e) { e.closedAt.reset(); }),
    };
}

std::vector<Refusal> releases()
{
    const Date when = at("2026-04-01T09:00:00.000Z");
    return {
        refused("branched before it started", sample::bareRelease(), [](Release &r) { r.version = "1.2.3"; },
                "A release is branched only once it is started."),
        refused("release time without its commit", sample::bareRelease(),
                [when](Release &r) { r.releasedAt = when; }, "A release's release time and commit go together."),
        refused("release commit without its time", sample::bareRelease(),
                [](Release &r) { r.releasedCommit = "def456"; }, "A release's release time and commit go together."),
        refused("version that is not one", sample::bareRelease(),
                [when](Release &r) {
                    r.startedAt = when;
                    r.version = "1.2";
                },
                "\u20181.2\u2019 is not a version (major.minor.patch)."),
        accepted("version behind a v", sample::fullRelease(), [](Release &) {}),
        accepted("nothing yet", sample::bareRelease(), [](Release &) {}),
    };
}

std::vector<Refusal> findingsAndOutcomeStories()
{
    return {
        refused("blank finding", sample::bareItemFinding(), [](ItemFinding &f) { f.text = " \n\t"; },
                "A finding cannot be empty."),
        accepted("finding of two lines", sample::fullItemFinding(), [](ItemFinding &) {}),
        refused("blank outcome story", sample::outcomeStory(), [](OutcomeStory &s) { s.title = "  "; },
                "An outcome's story cannot be empty."),
        refused("outcome story of two lines", sample::outcomeStory(), [](OutcomeStory &s) { s.title = "a\nb"; },
                "An outcome's story must be one line."),
        refused("outcome story before the list", sample::outcomeStory(), [](OutcomeStory &s) { s.position = -1; },
                "An outcome's story has a place."),
        accepted("first outcome story", sample::outcomeStory(), [](OutcomeStory &s) { s.position = 0; }),
    };
}

std::vector<Refusal> epicsAndPhases()
{
    return {
        refused("blank epic title before the build rule", sample::bareEpic(),
                [](Epic &e) {
                    e.title = " \n";
                    e.buildStartedAt = at("2026-03-01T10:00:00.000Z");
                },
                "An epic's title cannot be empty."),
        refused("build started without a sign-off", sample::fullEpic(), [](Epic &e) { e.signedOffAt.reset(); },
                "An epic's build starts only once its plan is signed off."),
        accepted("signed off, build not started", sample::bareEpic(),
                 [](Epic &e) { e.signedOffAt = at("2026-03-01T09:00:00.000Z"); }),
        accepted("empty paragraph and leaves-out", sample::bareEpic(), [](Epic &) {}),
        refused("blank phase name", sample::phase(), [](Phase &p) { p.name = ""; }, "A phase's name cannot be empty."),
        accepted("phase proving nothing yet", sample::phase(), [](Phase &p) { p.proves = ""; }),
    };
}

std::vector<Refusal> subtasks()
{
    return {
        refused("empty subtask", sample::bareSubtask(), [](Subtask &s) { s.what = ""; },
                "What a subtask builds cannot be empty."),
        refused("blank subtask", sample::bareSubtask(), [](Subtask &s) { s.what = "  \r\n "; },
                "What a subtask builds cannot be empty."),
        accepted("nothing said about judging", sample::bareSubtask(), [](Subtask &) {}),
    };
}

std::vector<Refusal> deploymentsAndLinks()
{
    return {
        refused("blank name before the place", sample::bareDeployment(),
                [](Deployment &d) {
                    d.name = "   ";
                    d.position = 0;
                },
                "A deployment's name cannot be empty."),
        refused("name of two lines", sample::bareDeployment(), [](Deployment &d) { d.name = "App\nStore"; },
                "A deployment's name must be one line."),
        refused("place 0", sample::bareDeployment(), [](Deployment &d) { d.position = 0; },
                "A deployment's place in the order is 1 or more."),
        refused("negative place", sample::bareDeployment(), [](Deployment &d) { d.position = -3; },
                "A deployment's place in the order is 1 or more."),
        accepted("place 1 and spaces inside the name", sample::bareDeployment(),
                 [](Deployment &d) { d.position = 1; }),
        refused("empty deploy command", sample::bareDeployment(), [](Deployment &d) { d.deployCommand = ""; },
                "A deployment's deploy command cannot be empty."),
        refused("blank smoke command", sample::bareDeployment(), [](Deployment &d) { d.smokeCommand = "  "; },
                "A deployment's smoke command cannot be empty."),
        refused("empty smoke command", sample::bareDeployment(), [](Deployment &d) { d.smokeCommand = ""; },
                "A deployment's smoke command cannot be empty."),
        accepted("empty directory", sample::bareDeployment(), [](Deployment &d) { d.cwd = ""; }),
        refused("epic at place 0", sample::releaseEpic(), [](ReleaseEpic &l) { l.position = 0; },
                "An epic's place in a release is 1 or more."),
        accepted("epic at place 1", sample::releaseEpic(), [](ReleaseEpic &) {}),
        accepted("release deployment", sample::releaseDeployment(), [](ReleaseDeployment &) {}),
    };
}

std::vector<Refusal> services()
{
    return {
        refused("blank name before blank command", sample::bareService(),
                [](Service &s) {
                    s.name = " ";
                    s.command = "";
                },
                "A service's name cannot be empty."),
        refused("blank command", sample::bareService(), [](Service &s) { s.command = "\t"; },
                "A service's command cannot be empty."),
        refused("blank directory", sample::bareService(), [](Service &s) { s.cwd = ""; },
                "A service's directory cannot be empty."),
        refused("name of two lines", sample::bareService(), [](Service &s) { s.name = "web\nserver"; },
                "A service's name must be one line."),
        refused("pid 0", sample::bareService(), [](Service &s) { s.pid = 0; }, "A service's pid is positive."),
        refused("unreadable ports", sample::bareService(), [](Service &s) { s.ports = "abc"; },
                "A service's ports name port numbers, such as 3000 or 3000-3009."),
        refused("empty ports", sample::bareService(), [](Service &s) { s.ports = ""; },
                "A service's ports name port numbers, such as 3000 or 3000-3009."),
        accepted("no ports and no pid", sample::bareService(), [](Service &) {}),
        accepted("every field", sample::fullService(), [](Service &) {}),
    };
}

TEST(WorkRecordValidation, RefusesWithTheFirstFailingChecksSentence)
{
    for (const auto &group : {items(), prototypesAndEnvironments(), releases(), findingsAndOutcomeStories(),
                              epicsAndPhases(), subtasks(), deploymentsAndLinks(), services()})
        for (const Refusal &refusal : group)
            EXPECT_EQ(refusal.refuse(), refusal.expected) << refusal.name;
}

} // namespace
} // namespace quorl
