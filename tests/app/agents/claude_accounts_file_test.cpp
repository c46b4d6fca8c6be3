#include "app/agents/claude_accounts_file.h"
#include "core/json/decoding_error.h"
#include "core/json/state_json.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ClaudeAccountsFile decoded(const std::string &text)
{
    return ClaudeAccountsFile::decode(JSONValue::decode(text));
}

std::vector<std::string> ids(const ClaudeAccountsFile &file)
{
    std::vector<std::string> result;
    for (const auto &slot : file.slots)
        result.push_back(slot.id);
    return result;
}

TEST(ClaudeAccountsFile, AlwaysHoldsThePrimarySlotKeepingAGivenOrder)
{
    EXPECT_EQ(ids(ClaudeAccountsFile{}), std::vector<std::string>{"primary"});
    EXPECT_EQ(ids(decoded(R"({"slots": [{"id": "account-2"}]})")), (std::vector<std::string>{"primary", "account-2"}));
    EXPECT_EQ(ids(decoded(R"({"slots": [{"id": "account-2"}, {"id": "primary"}]})")),
              (std::vector<std::string>{"account-2", "primary"}));
}

TEST(ClaudeAccountsFile, RefusesSlotIdsTheApplicationNeverMakes)
{
    for (const char *id : {"", "..", "../x", "account-1", "account-02", "account-", "account-2/..", "work", "Primary",
                           "account-99999999999"}) {
        EXPECT_FALSE(ClaudeAccountSlot::isValidID(id)) << id;
        try {
            decoded(std::string(R"({"slots": [{"id": ")") + id + R"("}]})");
            ADD_FAILURE() << "accepted " << id;
        } catch (const DecodingError &error) {
            EXPECT_NE(std::string(error.what()).find("is not a Claude account slot id"), std::string::npos);
        }
    }
    for (const char *id : {"primary", "account-2", "account-10"})
        EXPECT_TRUE(ClaudeAccountSlot::isValidID(id)) << id;
}

TEST(ClaudeAccountsFile, RefusesMalformedValues)
{
    for (const char *text : {R"({"slots": [{}]})", R"({"slots": [{"id": "account-2", "limitedUntil": "soon"}]})",
                             R"({"slots": {"id": "primary"}})", R"({"conversations": {"X": 2}})", "3"})
        EXPECT_THROW(decoded(text), DecodingError) << text;
    EXPECT_EQ(decoded(R"({"slots": [{"id": "account-2", "limitedUntil": null}], "later": 1})").slots[1].limitedUntil,
              std::nullopt);
}

TEST(ClaudeAccountsFile, FindsTheSlotOfAConversation)
{
    const QUuid assigned = QUuid::createUuid();
    const QUuid stale = QUuid::createUuid();
    ClaudeAccountsFile file({{"account-2", std::nullopt}},
                            {{uppercaseUUID(assigned), "account-2"}, {uppercaseUUID(stale), "account-3"}});
    EXPECT_EQ(file.slot(assigned).id, "account-2");
    EXPECT_EQ(file.slot(stale), ClaudeAccountSlot::primary);
    EXPECT_EQ(file.slot(QUuid::createUuid()), ClaudeAccountSlot::primary);
}

TEST(ClaudeAccountsFile, NextIdReusesTheFirstFreeNumber)
{
    EXPECT_EQ(ClaudeAccountsFile{}.nextID(), "account-2");
    EXPECT_EQ((ClaudeAccountsFile({{"account-2", std::nullopt}, {"account-4", std::nullopt}}, {}).nextID()), "account-3");
}

TEST(ClaudeAccountsFile, MarksOnlyAnExistingSlot)
{
    ClaudeAccountsFile file({{"account-2", std::nullopt}}, {});
    const Date until = Date(std::chrono::seconds(1'800'000'000));
    file.markLimited("account-3", until);
    EXPECT_EQ(file, ClaudeAccountsFile({{"account-2", std::nullopt}}, {}));
    file.markLimited("account-2", until);
    EXPECT_EQ(file.slots[1].limitedUntil, until);
    EXPECT_TRUE(file.slots[1].limitedAt(until - 1s));
    EXPECT_FALSE(file.slots[1].limitedAt(until));
}

TEST(ClaudeAccountsFile, WritesSortedKeysAndReadsBack)
{
    QTemporaryDir dir;
    const fs::path directory(dir.path().toStdString());
    EXPECT_EQ(ClaudeAccountsFile::read(directory), std::nullopt);
    decoded(R"({"slots": [{"id": "account-2"}]})").write(directory);
    std::ifstream stream(directory / "claude-accounts.json");
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    EXPECT_LT(text.find("\"conversations\": {}"), text.find("\"slots\""));
    EXPECT_EQ(text.find("limitedUntil"), std::string::npos);

    ClaudeAccountsFile file({{"account-2", Date(std::chrono::seconds(1'800'000'000))}}, {{"A", "account-2"}});
    file.write(directory);
    EXPECT_EQ(ClaudeAccountsFile::read(directory), file);
}

TEST(ClaudeAccountSlot, FoldersAndSignInFiles)
{
    const fs::path state = "/state";
    EXPECT_EQ(ClaudeAccountSlot::primary.folder(state), std::nullopt);
    EXPECT_EQ(ClaudeAccountSlot::primary.signInFile(state, "/home/p/.claude.json"), "/home/p/.claude.json");
    const ClaudeAccountSlot slot{"account-2", std::nullopt};
    EXPECT_EQ(slot.folder(state), fs::path("/state/claude-accounts/account-2"));
    EXPECT_EQ(slot.signInFile(state, "/home/p/.claude.json"), "/state/claude-accounts/account-2/.claude.json");
}

} // namespace
} // namespace quorl
