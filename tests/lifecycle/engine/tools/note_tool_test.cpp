#include "conversation_tools_fixture.h"

#include "record/types/event.h"
#include "record/types/note.h"

namespace quorl::testing {
namespace {

class NoteToolTest : public ConversationToolsTest {};

JSONValue about(const std::string &kind, std::optional<std::string> id, std::optional<std::string> text = "Seen.")
{
    JSONValue subject = JSONValue::makeObject({{"kind", kind}});
    if (id)
        subject.set("id", *id);
    JSONValue arguments = JSONValue::makeObject({{"about", subject}});
    if (text)
        arguments.set("text", *text);
    return arguments;
}

TEST_F(NoteToolTest, ANoteLandsOnTheRecordItsIDOrPrefixNames)
{
    const Conversation retro = member(ConversationRole::retro);
    open();
    add(itemRecord("Bread list"), "1a");
    add(epicRecord("Bakery"), "e1");
    add(releaseRecord(), "7e");
    const std::string epicID = lower(fixedID("e1"));

    const auto answers = run({{retro, "note", about("item", "0000001a", "The list is long.")},
                              {retro, "note", about("epic", "000000E1")},
                              {retro, "note", about("release", lower(fixedID("7e")))},
                              {retro, "note", about("item", epicID)},
                              {retro, "note", about("Epic", "000000e1")},
                              {retro, "note", about("item", std::nullopt, std::nullopt)},
                              {retro, "note", JSONValue::makeObject({{"text", "x"}})}});

    struct Case {
        const char *name;
        std::size_t answer;
        NoteAboutKind kind;
        std::string leading;
    };
    const std::vector<Case> written{{"an item by prefix", 0, NoteAboutKind::item, "1a"},
                                    {"an epic by an upper-case prefix", 1, NoteAboutKind::epic, "e1"},
                                    {"a release by its id", 2, NoteAboutKind::release, "7e"}};
    const auto notes = runTask(store().list<Note>());
    ASSERT_EQ(notes.size(), 3u);
    for (const Case &c : written) {
        SCOPED_TRACE(c.name);
        const Note &note = notes[c.answer];
        EXPECT_EQ(answers[c.answer], JSONValue::makeObject({{"note", lower(note.id)}}));
        EXPECT_EQ(note.aboutKind, c.kind);
        EXPECT_EQ(note.aboutID, fixedID(c.leading));
        EXPECT_EQ(note.conversationID, retro.id);
        EXPECT_FALSE(note.readAt);
    }
    EXPECT_EQ(notes[0].text, "The list is long.");
    const auto events = runTask(store().list<Event>());
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Event &e) { return e.kind == EventKind::noteAdded; }),
              3);

    EXPECT_TRUE(answers[3]["error"].string()->starts_with("note: about.id " + epicID + " is not an item in the record. "
                                                          "It is "))
        << answers[3].encode();
    EXPECT_EQ(answers[4]["error"].string(), "note: about.kind \u2018Epic\u2019 is not one of the choices.");
    EXPECT_EQ(answers[5]["error"].string(), "note: about.id is missing.");
    EXPECT_EQ(answers[6]["error"].string(), "note: about is missing.");
    // Only the retro's own turn reached the bridge: a note tells nobody.
    EXPECT_EQ(bridge.received("turn/start").size(), 1u);
}

} // namespace
} // namespace quorl::testing
