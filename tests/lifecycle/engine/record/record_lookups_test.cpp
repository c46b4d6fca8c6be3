#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_labels.h"
#include "lifecycle/engine/record/record_lookups.h"

#include "record_builders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

const std::string hint = "Ids are in this conversation\u2019s opening, in each tool\u2019s result and in read_record\u2019s "
                         "text; the first 8 characters of one are enough.";

// What the task answers: the id it resolved, or the sentence it refused with.
std::string outcome(QCoro::Task<QUuid> task)
{
    try {
        return runTask(std::move(task)).toString(QUuid::WithoutBraces).toStdString();
    } catch (const QuorlError &error) {
        return error.message();
    }
}

class RecordLookupsTest : public RecordFixture {
protected:
    RecordLookups lookups{store};

    void addStories()
    {
        add(itemRecord("Sign-in form", Resolution::story), "face0001");
        add(itemRecord("Password reset", Resolution::story), "face0002");
        add(itemRecord("Loose idea"), "beef0001");
        add(itemRecord("Gone", Resolution::story), "dead0001");
        remove<Item>(fixedID("dead0001"));
        add(epicRecord("Accounts"), "abcd0001");
    }

    std::string story(std::string text)
    {
        return outcome(lookups.resolveID<Item>(std::move(text), "drop_story", "story", "story",
                                               [](const Item &item) { return item.isStory(); }));
    }
};

TEST_F(RecordLookupsTest, ResolvesTheTextOrRefusesWithTheSentenceForWhatItIs)
{
    addStories();
    const std::string stories =
        " Stories: \u2018Password reset\u2019 " + fixedIDText("face0002") + ", \u2018Sign-in form\u2019 " + fixedIDText("face0001") + ".";
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  " + QString::fromStdString(fixedIDText("face0001")).toUpper().toStdString() + "\n", fixedIDText("face0001")},
        {"face0001", fixedIDText("face0001")},
        {"FACE0002", fixedIDText("face0002")},
        {"face0001-0000", fixedIDText("face0001")},
        {"FACE", "drop_story: story \u2018FACE\u2019 starts the ids of 2 stories; give more of it: \u2018Sign-in "
                 "form\u2019 " + fixedIDText("face0001") + ", \u2018Password reset\u2019 " + fixedIDText("face0002") + "."},
        {"abcd", "drop_story: no story id starts \u2018abcd\u2019. It starts the id of the epic \u2018Accounts\u2019 ("
                     + fixedIDText("abcd0001") + ")." + stories},
        {"9999", "drop_story: no story id starts \u20189999\u2019." + stories + " " + hint},
        {"face00010000", "drop_story: no story id starts \u2018face00010000\u2019." + stories + " " + hint},
        {"fac", "drop_story: story \u2018fac\u2019 is not a story id." + stories + " " + hint},
        {"----", "drop_story: story \u2018----\u2019 is not a story id." + stories + " " + hint},
        {"", "drop_story: story \u2018\u2019 is not a story id." + stories + " " + hint},
        {fixedIDText("face0001") + "0", "drop_story: story \u2018" + fixedIDText("face0001") + "0\u2019 is not a story id." + stories
                                   + " " + hint},
        {fixedIDText("dead0001"), "drop_story: story " + fixedIDText("dead0001") + " is not a story in the record." + stories},
        {fixedIDText("beef0001"), "drop_story: story " + fixedIDText("beef0001") + " is not a story in the record. It is the item "
                             "\u2018Loose idea\u2019 (" + fixedIDText("beef0001") + ")." + stories},
    };
    for (const Case &c : cases)
        EXPECT_EQ(story(c.text), c.expected) << c.text;
}

TEST_F(RecordLookupsTest, NamesAnEmptyPoolAndUnnamedTypesInTheirOwnWords)
{
    EXPECT_EQ(outcome(lookups.resolveID<Finding>("1234", "finding_done", "finding")),
              "finding_done: no finding id starts \u20181234\u2019. The record has no findings yet. " + hint);
    EXPECT_EQ(outcome(lookups.resolveID<Finding>(fixedIDText("1234"), "finding_done", "finding")),
              "finding_done: finding " + fixedIDText("1234") + " is not a finding in the record. The record has no findings "
                                                      "yet.");
    add(releaseRecord(), "aaaa0001");
    EXPECT_EQ(outcome(lookups.resolveID<Release>("next", "run_gate", "subject")),
              "run_gate: subject \u2018next\u2019 is not a row id. Rows: \u2018\u2019 " + fixedIDText("aaaa0001") + ". " + hint);
}

TEST_F(RecordLookupsTest, IdentifiesTheOldestRecordOfTheEarliestKind)
{
    const QUuid epicID = add(epicRecord("Accounts"), "abcd0002").id;
    add(phaseRecord(epicID, 0, "Foundations"), "abcd0001");
    add(epicRecord("Billing"), "abcd0003");
    add(itemRecord("Sign-in form", Resolution::story), "5e000001");
    add(itemRecord("Idea", Resolution::planned), "5e000002");
    add(inputRecord(InputKind::look, fixedID("77")), "c0de0001");
    add(inputRecord(InputKind::investigate, fixedID("5e000002")), "c0de0002");
    add(noteRecord(NoteAboutKind::epic, epicID, "Watch the migration."), "0be00001");

    struct Case {
        std::string prefix;
        std::string phrase;
    };
    const std::vector<Case> cases = {
        {"abcd", "the epic \u2018Accounts\u2019 (" + fixedIDText("abcd0002") + ")"},
        {"5e000001", "the story \u2018Sign-in form\u2019 (" + fixedIDText("5e000001") + ")"},
        {"5e000002", "the item \u2018Idea\u2019 (" + fixedIDText("5e000002") + ")"},
        {"c0de0001", "the person\u2019s input (a look) " + fixedIDText("c0de0001") + ", which is about the show " + fixedIDText("77")
                         + ": give that id, with kind show"},
        {"c0de0002", "the person\u2019s input (an Investigate) " + fixedIDText("c0de0002") + ", which is about the item "
                         + fixedIDText("5e000002") + ": give that id, with kind item"},
        {"0be0", "a note " + fixedIDText("0be00001") + ", which is about the epic " + fixedIDText("abcd0002")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runTask(lookups.identify(idStarts(c.prefix))), std::optional<std::string>(c.phrase)) << c.prefix;

    add(releaseRecord(), "ee000001");
    EXPECT_EQ(runTask(lookups.identify(idStarts("ee00"))), std::nullopt);
    remove<Epic>(fixedID("abcd0003"));
    EXPECT_EQ(runTask(lookups.identify(idEquals(fixedID("abcd0003")))), std::nullopt);
}

TEST_F(RecordLookupsTest, RequiresALiveRecordNamedByItsKindWord)
{
    const QUuid storyID = add(itemRecord("Sign-in form", Resolution::story)).id;
    EXPECT_EQ(runTask(lookups.require<Item>(storyID)).title, "Sign-in form");
    remove<Item>(storyID);
    const auto refusal = [](auto task) {
        return failureOf([&] { runTask(std::move(task)); });
    };
    EXPECT_EQ(refusal(lookups.require<Item>(storyID)),
              "The record has no item " + storyID.toString(QUuid::WithoutBraces).toLower().toStdString() + ".");
    EXPECT_EQ(refusal(lookups.require<Release>(fixedID("ABC"))), "The record has no row " + fixedIDText("abc") + ".");
    EXPECT_EQ(refusal(lookups.require<ProjectTest>(fixedID("ABC"))), "The record has no test " + fixedIDText("abc") + ".");
}

TEST_F(RecordLookupsTest, FindsASurfaceByNameOrListsTheNamesThereAre)
{
    const std::string none = failureOf([&] { runTask(lookups.surface("Tablet")); });
    EXPECT_EQ(none, "No surface is named \u2018Tablet\u2019, and the record has no surfaces yet: the project manager "
                    "sets them with set_surface.");
    add(surfaceRecord("iPhone"));
    add(surfaceRecord("Web"));
    EXPECT_EQ(runTask(lookups.surface(" web ")).name, "Web");
    EXPECT_EQ(failureOf([&] { runTask(lookups.surface("Tablet")); }),
              "No surface is named \u2018Tablet\u2019. Surfaces: \u2018iPhone\u2019, \u2018Web\u2019.");
    EXPECT_EQ(failureOf([&] { runTask(lookups.scope("Billing")); }),
              "No scope is named \u2018Billing\u2019, and the record has no scopes yet: leave scopes out (the project "
              "manager sets them with set_scope).");
}

TEST(RecordNames, PrefersTheExactNameAndRefusesTwoCaselessMatches)
{
    const std::vector<Surface> surfaces = {surfaceRecord("phone"), surfaceRecord("Phone"), surfaceRecord("PHONE")};
    const auto found = [](std::string_view name, const std::vector<Surface> &among) {
        const std::optional<Surface> surface = named(name, among, &Surface::name);
        return surface ? surface->name : std::string("(none)");
    };
    EXPECT_EQ(found("Phone", surfaces), "Phone");
    EXPECT_EQ(found("phone", {surfaceRecord("Phone"), surfaceRecord("PHONE")}), "(none)");
    EXPECT_EQ(found("  phone\n", {surfaceRecord("Phone"), surfaceRecord("Web")}), "Phone");
    EXPECT_EQ(found("Tablet", surfaces), "(none)");
}

TEST(RecordIdentification, TellsAnIDPrefixFromOtherText)
{
    struct Case {
        std::string text;
        bool prefix;
    };
    const std::vector<Case> cases = {
        {"face", true},
        {"FACE", true},
        {"fac", false},
        {"----", false},
        {"3f2a-", true},
        {"3f2g", false},
        {"\uFF11\uFF12\uFF41\uFF22", true},
        {"12345678-1234-1234-1234-12345678901", true},
        {"12345678-1234-1234-1234-123456789012", false},
        {"12 34", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isIDPrefix(c.text), c.prefix) << c.text;
}

TEST(RecordLabels, CutsLongLabelsAndListsTheNewestTwelve)
{
    const std::string sixty(60, 'a');
    EXPECT_EQ(labelText(sixty), sixty);
    EXPECT_EQ(labelText(sixty + "b"), std::string(59, 'a') + "\u2026");
    EXPECT_EQ(labelText("First\n\n  second  "), "First \u00B7 second");
    EXPECT_EQ(label(testRecord("Checkout", TestStatus::discovered)), "Checkout, discovered");
    EXPECT_EQ(label(testRecord("Checkout")), "Checkout");
    EXPECT_EQ(label(testRecord(std::string(58, 'n'), TestStatus::retired)), std::string(58, 'n') + ",\u2026");
    Service stopped = serviceRecord("web");
    stopped.stoppedAt = Date{};
    EXPECT_EQ(label(stopped), "web, stopped");
    EXPECT_EQ(label(serviceRecord("web")), "web");

    std::vector<LabelledID> records;
    for (int n = 1; n <= 13; ++n)
        records.push_back({"S" + std::to_string(n), fixedID(std::to_string(n))});
    const std::string listed = listing(records, "story");
    EXPECT_TRUE(listed.starts_with(" Stories (the newest 12 of 13): \u2018S13\u2019 " + fixedIDText("13") + ", \u2018S12\u2019"))
        << listed;
    EXPECT_EQ(listed.find("\u2018S1\u2019"), std::string::npos);
    records.pop_back();
    EXPECT_TRUE(listing(records, "story").starts_with(" Stories: \u2018S12\u2019"));
    EXPECT_EQ(listing({}, "row"), " The record has no rows yet.");
    EXPECT_EQ(listing({}, "running service"), " The record has no running services yet.");
    EXPECT_EQ(capitalisedWords(plural("running service")), "Running Services");
    EXPECT_EQ(candidates({{"Sign-in", fixedID("1")}}), " \u2018Sign-in\u2019 " + fixedIDText("1"));
    EXPECT_EQ(article("item"), "an item");
    EXPECT_EQ(article("story"), "a story");
    EXPECT_EQ(article("Epic"), "a Epic");
    EXPECT_EQ(plural("status"), "statuses");
}

} // namespace
} // namespace quorl::testing
