#include "lifecycle/engine/tools/tool_arguments.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "tools/catalogue_properties.h"
#include "record/vocabulary/vocabulary_conversations.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_requests.h"
#include "support/failure_of.h"
#include "support/json_value_printer.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

using testing::failureOf;

// A name the catalogue lacks: its arguments are read unchecked, so the
// readers can be tried on any key.
ToolArguments probe(const std::string &json)
{
    return ToolArguments("probe", JSONValue::decode(json));
}

struct Refusal {
    const char *name;
    const char *arguments;
    std::function<void(const ToolArguments &)> read;
    const char *sentence;
};

TEST(ToolArguments, RefusesEachMalformedArgumentNamingItsWholePath)
{
    const std::vector<Refusal> cases{
        {"blank text", R"({"text": "   "})", [](auto &a) { a.text("text"); }, "probe: text cannot be empty."},
        {"number as text", R"({"text": 5})", [](auto &a) { a.text("text"); }, "probe: text must be text."},
        {"null text", R"({"text": null})", [](auto &a) { a.text("text"); }, "probe: text is missing."},
        {"missing text", R"({})", [](auto &a) { a.text("text"); }, "probe: text is missing."},
        {"optional text of a list", R"({"text": []})", [](auto &a) { a.optionalText("text"); },
         "probe: text must be text."},
        {"flag of a string", R"({"now": "yes"})", [](auto &a) { a.flag("now"); },
         "probe: now must be true or false."},
        {"missing flag", R"({})", [](auto &a) { a.flag("now"); }, "probe: now is missing."},
        {"fraction", R"({"n": 2.5})", [](auto &a) { a.optionalWhole("n"); }, "probe: n must be a whole number."},
        {"negative", R"({"n": -1})", [](auto &a) { a.optionalWhole("n"); }, "probe: n must be a whole number."},
        {"number as text", R"({"n": "3"})", [](auto &a) { a.optionalWhole("n"); },
         "probe: n must be a whole number."},
        {"too large", R"({"n": 9223372036854775808})", [](auto &a) { a.optionalWhole("n"); },
         "probe: n must be a whole number."},
        {"zero count", R"({"n": 0})", [](auto &a) { a.optionalCount("n"); },
         "probe: n must be a whole number above zero."},
        {"id with a line break", "{\"id\": \"0d9c4e0c-3c7b-4b53-9f1a-2a6a5d4b0b11\\n\"}",
         [](auto &a) { a.id("id"); },
         "probe: id \u20180d9c4e0c-3c7b-4b53-9f1a-2a6a5d4b0b11\n\u2019 is not a record id."},
        {"id of a word", R"({"id": "story"})", [](auto &a) { a.id("id"); },
         "probe: id \u2018story\u2019 is not a record id."},
        {"object of a string", R"({"about": "x"})", [](auto &a) { a.object("about"); },
         "probe: about must be an object."},
        {"nested missing id", R"({"about": {}})", [](auto &a) { a.object("about").id("id"); },
         "probe: about.id is missing."},
        {"title of the second option", R"({"options": [{"title": "a"}, {"title": " "}]})",
         [](auto &a) { a.list("options")[1].text("title"); }, "probe: options[1].title cannot be empty."},
        {"list of an object", R"({"options": {}})", [](auto &a) { a.list("options"); },
         "probe: options must be a list."},
        {"list element not an object", R"({"options": [{}, 3]})", [](auto &a) { a.optionalList("options"); },
         "probe: options[1] must be an object."},
        {"missing list", R"({})", [](auto &a) { a.list("options"); }, "probe: options is missing."},
        {"blank text in texts", R"({"tags": ["a", " "]})", [](auto &a) { a.optionalTexts("tags"); },
         "probe: tags[1] must be text."},
        {"first bad element is named", R"({"tags": [" ", 4]})", [](auto &a) { a.texts("tags"); },
         "probe: tags[0] must be text."},
        {"number in strings", R"({"tags": ["a", 4]})", [](auto &a) { a.optionalStrings("tags"); },
         "probe: tags[1] must be text."},
        {"choice in another case", R"({"kind": "Story"})",
         [](auto &a) { a.template choice<ConversationAboutKind>("kind"); },
         "probe: kind \u2018Story\u2019 is not one of the choices."},
        {"missing choice", R"({})", [](auto &a) { a.template choice<ConversationAboutKind>("kind"); },
         "probe: kind is missing."},
    };
    for (const Refusal &refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const ToolArguments arguments = probe(refusal.arguments);
        EXPECT_EQ(failureOf([&] { refusal.read(arguments); }), refusal.sentence);
    }
}

TEST(ToolArguments, ReturnsWhatItAcceptsUntrimmed)
{
    const ToolArguments arguments = probe(R"({
        "text": " a ", "empty": "", "yes": false, "zero": 0, "three": 3.0,
        "id": "  0D9C4E0C-3C7B-4B53-9F1A-2A6A5D4B0B11\t", "kind": "story",
        "tags": ["a", " "], "options": [{"title": "x"}, {"title": "y"}]
    })");
    EXPECT_EQ(arguments.text("text"), " a ");
    EXPECT_EQ(arguments.optionalText("empty"), "");
    EXPECT_EQ(arguments.optionalText("absent"), std::nullopt);
    EXPECT_EQ(arguments.flag("yes"), false);
    EXPECT_EQ(arguments.optionalWhole("zero"), 0);
    EXPECT_EQ(arguments.optionalWhole("three"), 3);
    EXPECT_EQ(arguments.optionalCount("three"), 3);
    EXPECT_EQ(arguments.id("id"), QUuid::fromString(QStringLiteral("0d9c4e0c-3c7b-4b53-9f1a-2a6a5d4b0b11")));
    EXPECT_EQ(arguments.choice<ConversationAboutKind>("kind"), ConversationAboutKind::story);
    EXPECT_EQ(arguments.optionalStrings("tags"), (std::vector<std::string>{"a", " "}));
    const auto options = arguments.list("options");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1].path(), "options[1]");
    EXPECT_EQ(options[1].text("title"), "y");
    EXPECT_FALSE(arguments.optionalObject("absent").has_value());
}

TEST(ToolArguments, ArgumentsThatAreNoObjectReadAsAbsent)
{
    for (const char *value : {"null", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(value);
        const ToolArguments arguments("note", JSONValue::decode(value));
        EXPECT_EQ(arguments.optionalText("text"), std::nullopt);
        EXPECT_EQ(failureOf([&] { arguments.text("text"); }), "note: text is missing.");
    }
}

// An agent's call is read by the schema the agent was offered: a key the
// tool does not take is refused at any depth, and a handler reading a key,
// a type or words the schema does not offer fails as Quorl's own fault.
TEST(ToolArguments, ACallIsReadByItsToolsSchemaAndRefusesKeysItDoesNotOffer)
{
    const auto call = [](const char *tool, const char *json) {
        return ToolArguments::ofCall(tool, JSONValue::decode(json));
    };
    const std::vector<std::pair<std::function<void()>, const char *>> cases{
        {[&] { call("note", R"({"text": "x", "colour": "red"})"); }, "note: colour is not an argument of this tool."},
        {[&] { call("note", R"({"about": {"kind": "item", "idd": "1"}})"); },
         "note: about.idd is not an argument of this tool."},
        {[&] { call("write_plan", R"({"stories": [{"title": "a"}, {"title": "b", "owner": "c"}]})"); },
         "write_plan: stories[1].owner is not an argument of this tool."},
        {[&] { call("complete_build", R"({"story": "x"})"); },
         "complete_build: story is not an argument of this tool."},
        {[&] { call("note", R"({"text": "x"})").text("colour"); },
         "note: Quorl reads colour, which its tool catalogue does not offer."},
        {[&] { call("note", R"({"text": "x"})").flag("text"); },
         "note: Quorl reads text as true or false, which its tool catalogue offers otherwise."},
        {[&] { call("note", R"({"about": {"kind": "item"}})").object("about").optionalWhole("kind"); },
         "note: Quorl reads about.kind as a whole number, which its tool catalogue offers otherwise."},
        {[&] { call("set_deployment", R"({})").optionalWhole("position"); },
         "set_deployment: Quorl reads position as a whole number, which its tool catalogue offers otherwise."},
        {[&] { call("run_gate", R"({"kind": "story"})").choice<NoteAboutKind>("kind"); },
         "run_gate: Quorl reads kind as one of other words than its tool catalogue offers."},
        {[&] { call("write_plan", R"({"phases": [{"name": "a"}]})").list("phases")[0].optionalTexts("name"); },
         "write_plan: Quorl reads phases[0].name as a list of texts, which its tool catalogue offers otherwise."},
    };
    for (const auto &[read, sentence] : cases)
        EXPECT_EQ(failureOf(read), sentence);

    // Offered keys, types and words read as ever; an absent key is the
    // handler's to refuse.
    const ToolArguments note = call("note", R"({"about": {"kind": "epic", "id": "4f2a"}, "text": " Hi "})");
    EXPECT_EQ(note.object("about").choice<NoteAboutKind>("kind"), NoteAboutKind::epic);
    EXPECT_EQ(note.text("text"), " Hi ");
    EXPECT_EQ(call("run_gate", R"({"kind": "phase"})").choice<GateKind>("kind"), GateKind::phase);
    EXPECT_EQ(failureOf([&] { call("note", "{}").text("text"); }), "note: text is missing.");
    // Without a schema (a name outside the catalogue) nothing is checked.
    EXPECT_EQ(call("probe", R"({"anything": true})").flag("anything"), true);
}

// A title or name an agent writes becomes what lists and headers show, so
// the catalogue bounds every one of them alike and the reader refuses a
// longer one with the bound; the bound counts characters, not bytes.
TEST(ToolArguments, ATitleOrNameLongerThanTheCatalogueAllowsIsRefusedNamingTheLimit)
{
    testing::forEachCatalogueArgument([](const std::string &path, const std::string &key, const JSONValue &schema) {
        if ((key == "title" || key == "name") && schema["type"].string() == "string")
            EXPECT_EQ(schema["maxLength"].number(), 200.0) << path;
    });

    const auto titled = [](std::size_t count, const std::string &character) {
        std::string text;
        for (std::size_t n = 0; n < count; ++n)
            text += character;
        return text;
    };
    struct Case {
        const char *tool;
        std::function<std::string(const ToolArguments &)> read;
        std::string key;
    };
    const std::vector<Case> cases{
        {"start_planning", [](const ToolArguments &call) { return call.text("title"); }, "title"},
        {"register_service", [](const ToolArguments &call) { return call.text("name"); }, "name"},
        {"write_item", [](const ToolArguments &call) { return *call.object("fields").optionalText("title"); },
         "fields.title"},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.tool);
        const auto arguments = [&](const std::string &text) {
            const std::size_t dot = example.key.find('.');
            JSONValue value = JSONValue::makeObject({{example.key.substr(dot == std::string::npos ? 0 : dot + 1), text}});
            if (dot != std::string::npos)
                value = JSONValue::makeObject({{example.key.substr(0, dot), std::move(value)}});
            return ToolArguments(example.tool, std::move(value));
        };
        EXPECT_EQ(example.read(arguments(titled(200, "\u00e9"))), titled(200, "\u00e9"));
        const std::string refusal = std::string(example.tool) + ": " + example.key + " is longer than 200 characters.";
        EXPECT_EQ(failureOf([&] { example.read(arguments(titled(201, "a"))); }), refusal);
        EXPECT_EQ(failureOf([&] { example.read(arguments(std::string(1'000'000, 'a'))); }), refusal);
    }
}

TEST(ToolResult, LeavesOutAbsentMembersAndWritesIdsInLowerCase)
{
    const QUuid note = QUuid::fromString(QStringLiteral("0D9C4E0C-3C7B-4B53-9F1A-2A6A5D4B0B11"));
    EXPECT_EQ(JSONValue(ToolResult({{"note", ToolValue::id(note)}, {"warning", std::nullopt}})),
              JSONValue::makeObject({{"note", "0d9c4e0c-3c7b-4b53-9f1a-2a6a5d4b0b11"}}));
    const JSONValue nested = ToolResult({
        {"count", ToolValue::count(2)},
        {"count", ToolValue::count(3)},
        {"items", ToolValue::list({ToolValue::text("a"), ToolValue::flag(true)})},
        {"about", ToolValue::object({{"id", ToolValue::id(note)}})},
    });
    EXPECT_EQ(nested, JSONValue::decode(R"({"count": 3, "items": ["a", true],
                                           "about": {"id": "0d9c4e0c-3c7b-4b53-9f1a-2a6a5d4b0b11"}})"));
}

} // namespace
} // namespace quorl
