#include "conversation_tools_fixture.h"
#include "lifecycle/engine/engine_asking.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "record/releases/release_epic.h"
#include "record/types/option_draft.h"
#include "support/failure_of.h"

namespace quorl::testing {
namespace {

class AskingHelpersTest : public ConversationToolsTest {
protected:
    LifecycleEngine &engine() const { return *dynamic_cast<LifecycleEngine *>(session->agentTools().get()); }
    static LifecycleCaller caller(ConversationRole role, std::optional<ConversationAbout> about)
    {
        return LifecycleCaller{QUuid::createUuid(), role, about, std::nullopt};
    }
    QUuid coordinatorAbout(const QUuid &epic, bool closed = false)
    {
        const QUuid id = QUuid::createUuid();
        row(id, ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, epic});
        if (closed)
            runTask(store().perform([id](StoreSession &s) { return closeConversation(s, id); }));
        return id;
    }
};

TEST(OptionDraftsTest, ReadsTheOffersAndTheLeanWithTheirRefusals)
{
    const JSONValue ab = JSONValue::makeArray({JSONValue::makeObject({{"title", "A"}, {"detail", " first "}}),
                                               JSONValue::makeObject({{"title", "B"}, {"detail", "  "}})});
    struct Case {
        const char *name;
        JSONValue options;
        JSONValue recommended;
        std::vector<OptionDraft> drafts;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {"nothing offered", nullptr, nullptr, {}, ""},
        {"a blank lean", ab, "   ", {{"A", "first", false}, {"B", "", false}}, ""},
        {"a lean on B", ab, " B ", {{"A", "first", false}, {"B", "", true}}, ""},
        {"a lean without options", nullptr, "A", {},
         "ask: recommended must be the title of one of the options, and there are none."},
        {"a lean in another letter case", ab, "b", {}, "ask: recommended must be the title of one of the options."},
        {"titles equal once trimmed",
         JSONValue::makeArray({JSONValue::makeObject({{"title", " A "}}), JSONValue::makeObject({{"title", "A"}})}),
         nullptr, {}, "ask: options need different titles."},
        {"titles apart in letter case",
         JSONValue::makeArray({JSONValue::makeObject({{"title", "A"}}), JSONValue::makeObject({{"title", "a"}})}),
         nullptr, {{"A", "", false}, {"a", "", false}}, ""},
        {"an option without title",
         JSONValue::makeArray({JSONValue::makeObject({{"title", "A"}}), JSONValue::makeObject({{"detail", "x"}})}),
         nullptr, {}, "ask: options[1].title is missing."},
        {"options that are no list", "A", nullptr, {}, "ask: options must be a list."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue arguments = JSONValue::makeObject();
        if (!c.options.isNull())
            arguments.set("options", c.options);
        if (!c.recommended.isNull())
            arguments.set("recommended", c.recommended);
        std::vector<OptionDraft> drafts;
        EXPECT_EQ(failureOf([&] { drafts = optionDrafts(ToolArguments("ask", arguments)); }), c.refusal);
        EXPECT_EQ(drafts, c.drafts);
    }
}

TEST_F(AskingHelpersTest, TheCoordinatorOfTheCallersWork)
{
    open();
    const QUuid recorded = add(epicRecord("Cart"), "e1").id;
    const QUuid unrecorded = add(epicRecord("Search"), "e2").id;
    Item inNoEpic = add(itemRecord("Loose", Resolution::story), "51");
    Item inSearch = itemRecord("Find", Resolution::story);
    inSearch.epicID = unrecorded;
    add(inSearch, "52");
    const QUuid closed = coordinatorAbout(recorded, true);
    Epic cart = *runTask(store().fetch<Epic>(recorded));
    cart.coordinatorConversationID = closed;
    runTask(store().update(cart));
    coordinatorAbout(unrecorded);
    const QUuid later = coordinatorAbout(unrecorded);
    coordinatorAbout(unrecorded, true);

    struct Case {
        const char *name;
        std::optional<ConversationAbout> about;
        std::optional<QUuid> coordinator;
    };
    const std::vector<Case> cases{
        {"about nothing", std::nullopt, std::nullopt},
        {"a story in no epic", ConversationAbout{ConversationAboutKind::story, inNoEpic.id}, std::nullopt},
        {"a release", ConversationAbout{ConversationAboutKind::release, recorded}, std::nullopt},
        {"an item the record lacks", ConversationAbout{ConversationAboutKind::item, fixedID("99")}, std::nullopt},
        {"an epic whose recorded coordinator closed", ConversationAbout{ConversationAboutKind::epic, recorded},
         closed},
        {"a story of an epic with two open coordinators", ConversationAbout{ConversationAboutKind::story, fixedID("52")},
         later},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runTask(coordinator(engine().held(), caller(ConversationRole::developer, c.about))), c.coordinator);
    }
}

TEST_F(AskingHelpersTest, TheSubjectInAFewWords)
{
    open();
    add(itemRecord("Bread list"), "1a");
    add(epicRecord("Bakery"), "e1");
    add(releaseRecord(), "7e");
    struct Case {
        const char *name;
        std::optional<ConversationAbout> about;
        std::optional<std::string> title;
    };
    const std::vector<Case> cases{
        {"nothing", std::nullopt, std::nullopt},
        {"an item", ConversationAbout{ConversationAboutKind::item, fixedID("1a")}, "Bread list"},
        {"an epic", ConversationAbout{ConversationAboutKind::epic, fixedID("e1")}, "Bakery"},
        {"a release not built", ConversationAbout{ConversationAboutKind::release, fixedID("7e")},
         "release not built"},
        {"a missing story", ConversationAbout{ConversationAboutKind::story, fixedID("99")}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runTask(subjectTitle(engine().held(), caller(ConversationRole::developer, c.about))), c.title);
    }
}

TEST_F(AskingHelpersTest, AReleaseAgentAsksTheCoordinatorOfAnEpicOfItsRelease)
{
    open();
    const QUuid release = add(releaseRecord(), "7e").id;
    const QUuid other = add(releaseRecord(), "7f").id;
    const QUuid quiet = add(epicRecord("Quiet"), "e1").id;
    const QUuid busy = add(epicRecord("Busy"), "e2").id;
    const QUuid elsewhere = add(epicRecord("Elsewhere"), "e3").id;
    runTask(store().insert(ReleaseEpic(release, quiet, 1)));
    runTask(store().insert(ReleaseEpic(release, busy, 2)));
    runTask(store().insert(ReleaseEpic(other, elsewhere, 1)));
    coordinatorAbout(quiet, true);
    coordinatorAbout(busy);
    const QUuid later = coordinatorAbout(busy);
    const LifecycleCaller agent = caller(ConversationRole::releaseAgent,
                                         ConversationAbout{ConversationAboutKind::release, release});

    const auto asking = [&](const LifecycleCaller &who, JSONValue epic) {
        JSONValue arguments = JSONValue::makeObject({{"route", "coordinator"}});
        if (!epic.isNull())
            arguments.set("epic", std::move(epic));
        return runTask(releaseCoordinator(engine().held(), who, ToolArguments("ask", arguments)));
    };
    EXPECT_EQ(asking(agent, "000000e2"), later);
    EXPECT_EQ(asking(agent, storedUUID(quiet)), std::nullopt);
    EXPECT_EQ(failureOf([&] { asking(agent, nullptr); }),
              "ask: a release agent names the epic whose coordinator it asks, with epic.");
    EXPECT_EQ(failureOf([&] { asking(agent, "000000e3"); }), "ask: that epic is not in this release.");
    EXPECT_EQ(failureOf([&] { asking(caller(ConversationRole::releaseAgent, std::nullopt), "000000e2"); }),
              "ask is the release agent's, about its release.");
    EXPECT_TRUE(failureOf([&] { asking(agent, "Busy"); }).starts_with("ask: epic \u2018Busy\u2019 is not an epic id."));
}

} // namespace
} // namespace quorl::testing
