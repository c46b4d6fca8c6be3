#include "conversation_tools_fixture.h"

#include "record/types/party.h"
#include "record/types/stage.h"
#include "record/operations/stage_completion_operations.h"

namespace quorl::testing {
namespace {

class MessageToolTest : public ConversationToolsTest {};

JSONValue to(const std::string &addressee, const std::string &text = "Hold on.",
             std::optional<std::string> epic = std::nullopt)
{
    JSONValue arguments = JSONValue::makeObject({{"to", addressee}, {"text", text}});
    if (epic)
        arguments.set("epic", *epic);
    return arguments;
}

TEST_F(MessageToolTest, EachAddresseeFormReachesItsConversationOrIsRefused)
{
    const ConversationAbout cart{ConversationAboutKind::epic, fixedID("e1")};
    const Conversation manager = member(ConversationRole::projectManager);
    const Conversation coordinator = member(ConversationRole::coordinator, cart);
    const Conversation oven = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                   fixedID("51")});
    const Conversation merged = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                     fixedID("52")});
    const Conversation search = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                     fixedID("53")});
    open();
    add(epicRecord("Cart"), "e1");
    add(epicRecord("Search"), "e2");
    const auto story = [&](const std::string &title, std::string_view leading, const char *epic) {
        Item item = itemRecord(title, Resolution::story);
        item.epicID = fixedID(epic);
        return add(item, leading);
    };
    Item s = story("Check the oven", "51", "e1");
    Item m = story("Merged loaf", "52", "e1");
    Item x = story("Find a loaf", "53", "e2");
    story("Plan a loaf", "54", "e1");
    Item old = story("Old loaf", "55", "e1");
    for (const Conversation &each : {manager, coordinator, oven, merged, search})
        row(each);
    // Recorded, but no longer a conversation of the app.
    const QUuid gone = QUuid::createUuid();
    row(gone, ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, old.id});
    old.developerConversationID = gone;
    runTask(store().update(old));
    s.developerConversationID = oven.id;
    m.developerConversationID = merged.id;
    x.developerConversationID = search.id;
    for (const Item &item : {s, m, x})
        runTask(store().update(item));
    runTask(store().perform([](StoreSession &session) {
        return complete(session, Stage::story(StoryStage::merged), fixedID("52"), Party::quorl());
    }));

    const auto answers = run({{manager, "message", to("Project Manager")},
                              {manager, "message", to(" Coordinator ", "Hold the gate.", "000000e1")},
                              {manager, "message", to("00000051", "Check the oven.")},
                              {manager, "message", to("Find a loaf")},
                              {manager, "message", to("Merged loaf")},
                              {manager, "message", to("Plan a loaf")},
                              {manager, "message", to("coordinator")},
                              {manager, "message", to("project-manager")},
                              {manager, "message", to("coordinator", "Hold on.", "000000e2")},
                              {coordinator, "message", to("project_manager")},
                              {coordinator, "message", to("coordinator", "Hold on.", "000000e1")},
                              {coordinator, "message", to("Find a loaf")},
                              {coordinator, "message", to("00000051", "  Keep going.\n")},
                              {manager, "message", to("Old loaf")}});

    const auto delivered = [](const Conversation &target, const std::string &label) {
        return JSONValue::makeObject({{"delivered_to", storedUUID(target.id)},
                                      {"note", "Delivered to " + label + " as its next turn; it wakes if it had "
                                                                          "stopped."}});
    };
    const auto refused = [](const std::string &sentence) { return JSONValue::makeObject({{"error", sentence}}); };
    const std::vector<std::pair<const char *, JSONValue>> expected{
        {"the same conversation", refused("message: that is this conversation.")},
        {"the coordinator of an epic", delivered(coordinator, "\u2018Cart\u2019's coordinator")},
        {"a story by id prefix", delivered(oven, "\u2018Check the oven\u2019's developer")},
        {"a story by title", delivered(search, "\u2018Find a loaf\u2019's developer")},
        {"a merged story", refused("message: \u2018Merged loaf\u2019 is merged; its conversation has finished.")},
        {"a story never started",
         refused("message: \u2018Plan a loaf\u2019 has not started; Quorl starts it from the queue. What it must "
                 "know belongs in its story: re_plan.")},
        {"the coordinator without epic", refused("message: to the coordinator needs epic, the epic's id or title.")},
        {"a hyphenated project manager", JSONValue()},
        {"an epic without a coordinator", refused("message: \u2018Search\u2019 has no coordinator conversation.")},
        {"a coordinator to the project manager",
         refused("message: an epic runs without the project manager. A change to a gate (a test to approve, split "
                 "or retire, the release gate) or to a surface is asked with ask, route project_manager; everything "
                 "else in your epic is yours.")},
        {"a coordinator to a coordinator", refused("message: you are the coordinator.")},
        {"a coordinator to another epic's story",
         refused("message: \u2018Find a loaf\u2019 is not in your epic; its own coordinator reaches it.")},
        {"a coordinator to its own story", delivered(oven, "\u2018Check the oven\u2019's developer")},
        {"a developer no longer open",
         refused("message: Quorl no longer has \u2018Old loaf\u2019's developer's conversation, so nothing was "
                 "sent.")},
    };
    ASSERT_EQ(answers.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        if (!expected[n].second.isNull()) {
            EXPECT_EQ(answers[n], expected[n].second) << expected[n].first << ": " << answers[n].encode();
        }
    }
    // Looked up as a story title, and refused by that lookup.
    EXPECT_TRUE(answers[7]["error"].string().value_or("").starts_with("read_record: ")) << answers[7].encode();

    const std::string fromManager = "<quorl-agent-message from=\"" + lower(manager.id)
                                    + "\" kind=\"message\" title=\"Project Manager\">\n";
    EXPECT_EQ(turns(coordinator.id),
              std::vector<std::string>{fromManager + "From the project manager:\n\nHold the gate.\n"
                                                     "</quorl-agent-message>"});
    EXPECT_EQ(turns(oven.id),
              (std::vector<std::string>{fromManager + "From the project manager:\n\nCheck the oven.\n"
                                                      "</quorl-agent-message>",
                                        "<quorl-agent-message from=\"" + lower(coordinator.id)
                                            + "\" kind=\"message\" title=\"Coordinator\">\nFrom the coordinator on "
                                              "\u2018Cart\u2019:\n\n  Keep going.\n\n</quorl-agent-message>"}));
    EXPECT_EQ(turns(search.id).size(), 1u);
    EXPECT_TRUE(turns(merged.id).empty());
}

} // namespace
} // namespace quorl::testing
