#include "lifecycle/engine/record/record_reader.h"

#include "record_text_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

const std::string hint = "Ids are in this conversation\u2019s opening, in each tool\u2019s result and in read_record\u2019s "
                         "text; the first 8 characters of one are enough.";

class RecordReaderTest : public RecordTextFixture {
protected:
    RecordReader reader{store};

    // The text read, or the sentence of the refusal.
    std::string read(std::string kind, std::optional<std::string> id, std::optional<std::string> name = std::nullopt)
    {
        try {
            return runTask(reader.read(std::move(kind), std::move(id), [name] { return name; }));
        } catch (const QuorlError &error) {
            return error.message();
        }
    }
    std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }
};

TEST_F(RecordReaderTest, TakesHexWordsAsPrefixesAndOtherWordsAsNames)
{
    add(itemRecord("face"), "1");
    add(epicRecord("Accounts"), "e1");
    add(epicRecord("Billing"), "e2");
    EXPECT_EQ(read("item", "face"), "read_record: no item id starts \u2018face\u2019. Items: \u2018face\u2019 " + fixedIDText("1")
                                        + ". " + hint);
    EXPECT_EQ(firstLine(read("item", std::nullopt, "face")), "# Item: face");
    EXPECT_EQ(firstLine(read("epic", " Acc ")), "# Epic: Accounts");
    EXPECT_EQ(firstLine(read("epic", "000000E2")), "# Epic: Billing");
    EXPECT_EQ(firstLine(read("epic", "  ", "billing")), "# Epic: Billing");
    EXPECT_EQ(firstLine(read("epic", "Billing", "Accounts")), "# Epic: Billing");
    EXPECT_EQ(read("epic", std::nullopt),
              "read_record needs the record\u2019s id (or its first 8 characters), or its name. " + hint);
    EXPECT_EQ(read("Epic", "e1"), "read_record reads items, stories, epics, phases, subtasks, shows, questions, tests, "
                                  "scopes, surfaces, findings and releases, not Epic.");
    EXPECT_EQ(read("epic", std::nullopt, " "), "read_record: name cannot be empty.");
}

TEST_F(RecordReaderTest, ReadsShowsByIDOnly)
{
    addPlan();
    add(showRecord(signInID, surfaceID, developerID, "The form"), "5b01");
    EXPECT_EQ(firstLine(read("show", "00005B01")), "# Show " + fixedIDText("5b01"));
    EXPECT_EQ(read("show", std::nullopt, "The form"),
              "read_record: a show has no name; give its id (or its first 8 characters).");
    EXPECT_EQ(read("show", "form"), "read_record: id \u2018form\u2019 is not a show id. Shows: \u2018The form\u2019 "
                                        + fixedIDText("5b01") + ". " + hint);
}

TEST_F(RecordReaderTest, ListsTheFirstTenOfManyMatchesAndTheNewestTwelveOfNone)
{
    std::string firstTen;
    for (int n = 1; n <= 30; ++n) {
        const std::string leading = std::to_string(n);
        add(itemRecord(n <= 15 ? "Task " + leading : "Chore " + leading), leading);
        if (n <= 10)
            firstTen += (n > 1 ? ", \u2018Task " : "\u2018Task ") + leading + "\u2019 " + fixedIDText(leading);
    }
    EXPECT_EQ(read("item", std::nullopt, "task"),
              "read_record: \u2018task\u2019 matches 15 items; give the id of one: " + firstTen + ".");
    std::string newest;
    for (int n = 30; n >= 19; --n)
        newest += (n < 30 ? ", \u2018Chore " : "\u2018Chore ") + std::to_string(n) + "\u2019 " + fixedIDText(std::to_string(n));
    EXPECT_EQ(read("item", "Errand"),
              "read_record: no item is named \u2018Errand\u2019. Items (the newest 12 of 30): " + newest + ".");
    EXPECT_EQ(read("story", "Errand"), "read_record: no story is named \u2018Errand\u2019: the record has no stories yet.");
    EXPECT_EQ(read("scope", std::nullopt, " Web "), "read_record: no scope is named \u2018 Web \u2019: the record has no "
                                                    "scopes yet; the project manager sets them with set_scope.");
}

TEST_F(RecordReaderTest, MatchesNamesExactlyBeforeByContent)
{
    add(itemRecord("Login"), "1");
    add(itemRecord("Login page"), "2");
    add(epicRecord("Accounts"), "e1");
    add(epicRecord("Billing"), "e2");
    add(phaseRecord(fixedID("e1"), 0, "Setup"), "a1");
    add(phaseRecord(fixedID("e2"), 0, "Setup"), "a2");
    add(releaseRecord(), "7a01");
    add(questionRecord(add(conversationRecord()).id, "Which\nway?"), "9a01");

    EXPECT_EQ(firstLine(read("item", std::nullopt, "LOGIN")), "# Item: Login");
    EXPECT_EQ(read("phase", std::nullopt, "setup"), "read_record: \u2018setup\u2019 matches 2 phases; give the id of "
                                                    "one: \u2018Setup (Accounts)\u2019 " + fixedIDText("a1")
                                                        + ", \u2018Setup (Billing)\u2019 " + fixedIDText("a2") + ".");
    EXPECT_EQ(firstLine(read("phase", std::nullopt, "SETUP (billing)")), "# Phase 1: Setup");
    EXPECT_EQ(firstLine(read("release", std::nullopt, "not built")), "# Release (not started yet)");
    EXPECT_EQ(read("question", "where"), "read_record: no question is named \u2018where\u2019. Questions: \u2018Which "
                                         "\u00B7 way?\u2019 " + fixedIDText("9a01") + ".");
    EXPECT_EQ(read("story", std::nullopt, "Login"), "read_record: no story is named \u2018Login\u2019: the record has "
                                                    "no stories yet.");
    EXPECT_EQ(firstLine(read("story", fixedIDText("1"))), "# Item: Login");
}

} // namespace
} // namespace quorl::testing
