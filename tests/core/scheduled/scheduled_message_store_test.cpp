#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "core/scheduled/scheduled_message_store.h"
#include "support/json_value_printer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using State = ScheduledMessage::State;

const Date now{std::chrono::milliseconds(1'800'000'000'000)};
const QUuid conversation = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
const char *const closedDuringDispatch = "The app closed during dispatch. Check the conversation before sending again.";

ScheduledMessage message(std::string text, Date at, Date created = now)
{
    return ScheduledMessage::create(conversation, std::move(text), "default", at, created);
}

std::vector<std::string> textsOf(const std::vector<ScheduledMessage> &messages)
{
    std::vector<std::string> texts;
    for (const ScheduledMessage &item : messages)
        texts.push_back(item.text);
    return texts;
}

class ScheduledMessageStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "state" / "scheduled-messages.json";

    JSONValue fileContent() const { return JSONValue::decode(readWholeFile(file)); }
    void writeFile(const std::string &content) const { writeFileAtomically(file, content); }
};

TEST_F(ScheduledMessageStoreTest, StartsEmptyWithoutAFileAndCreatesItOnTheFirstAdd)
{
    ScheduledMessageStore store(file);
    EXPECT_TRUE(store.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    const ScheduledMessage first = message("hello", now + std::chrono::minutes(5));
    store.add(first);
    EXPECT_EQ(store.messages(), std::vector<ScheduledMessage>{first});
    const JSONValue saved = fileContent();
    ASSERT_EQ(saved.array().size(), 1u);
    EXPECT_EQ(saved.array()[0]["conversationID"], JSONValue("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    EXPECT_EQ(saved.array()[0]["state"], JSONValue("pending"));
    EXPECT_TRUE(saved.array()[0]["error"].isNull());
    EXPECT_EQ(ScheduledMessageStore(file).messages(), store.messages());
}

TEST_F(ScheduledMessageStoreTest, RefusesATextOfOnlySpacesAndLineBreaks)
{
    ScheduledMessageStore store(file);
    for (const char *text : {"", " \n\r", "\u00a0\u2028\u3000\u0085 "}) {
        SCOPED_TRACE(text);
        try {
            store.add(message(text, now));
            FAIL() << "added";
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "Choose a valid time and enter a message.");
        }
    }
    EXPECT_TRUE(store.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    store.add(message("  keep my spaces \n", now));
    EXPECT_EQ(store.messages().back().text, "  keep my spaces \n");
}

TEST_F(ScheduledMessageStoreTest, OrdersByTimeThenCreationAndClaimsInThatOrder)
{
    ScheduledMessageStore store(file);
    const Date at = now + std::chrono::minutes(1);
    store.add(message("later", at + std::chrono::minutes(1)));
    store.add(message("second", at, now + std::chrono::seconds(2)));
    store.add(message("first", at, now + std::chrono::seconds(1)));
    store.add(message("past", now - std::chrono::hours(1)));
    EXPECT_EQ(textsOf(store.messages()), (std::vector<std::string>{"past", "first", "second", "later"}));

    const std::vector<ScheduledMessage> claimed = store.claimDue(at);
    EXPECT_EQ(textsOf(claimed), (std::vector<std::string>{"past", "first", "second"}));
    for (const ScheduledMessage &item : claimed)
        EXPECT_EQ(item.state, State::dispatching);
    EXPECT_EQ(fileContent().array()[0]["state"], JSONValue("dispatching"));

    const auto written = std::filesystem::last_write_time(file);
    EXPECT_TRUE(store.claimDue(at).empty());
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(ScheduledMessageStoreTest, CancelsOnlyWaitingMessages)
{
    ScheduledMessageStore store(file);
    const ScheduledMessage waiting = message("waiting", now + std::chrono::hours(1));
    const ScheduledMessage due = message("due", now);
    store.add(waiting);
    store.add(due);
    store.claimDue(now);
    EXPECT_FALSE(store.cancel(due.id));
    EXPECT_EQ(store.messages()[0].state, State::dispatching);
    EXPECT_FALSE(store.cancel(QUuid::createUuid()));
    EXPECT_TRUE(store.cancel(waiting.id));
    EXPECT_EQ(textsOf(store.messages()), std::vector<std::string>{"due"});
}

TEST_F(ScheduledMessageStoreTest, FinishingRecordsTheOutcomeOfADispatchingMessage)
{
    ScheduledMessageStore store(file);
    const ScheduledMessage sent = message("sent", now);
    const ScheduledMessage refused = message("refused", now, now + std::chrono::seconds(1));
    const ScheduledMessage later = message("later", now + std::chrono::hours(1));
    for (const ScheduledMessage &item : {sent, refused, later})
        store.add(item);
    store.claimDue(now);

    store.finish(later.id, std::nullopt, std::nullopt);
    EXPECT_EQ(store.messages().size(), 3u) << "a pending message is not finished";
    store.finish(sent.id, State::pending, std::nullopt);
    store.finish(refused.id, State::rejected, "The conversation is busy.");
    ASSERT_EQ(store.messages().size(), 2u);
    EXPECT_EQ(store.messages()[0].state, State::rejected);
    EXPECT_EQ(store.messages()[0].error, "The conversation is busy.");
    EXPECT_EQ(fileContent().array()[0]["error"], JSONValue("The conversation is busy."));

    store.dismissFailure(later.id);
    EXPECT_EQ(store.messages().size(), 2u) << "a pending message is not a failure";
    store.dismissFailure(refused.id);
    EXPECT_EQ(textsOf(store.messages()), std::vector<std::string>{"later"});
}

TEST_F(ScheduledMessageStoreTest, AMessageDispatchingAtCloseComesBackUnconfirmed)
{
    {
        ScheduledMessageStore store(file);
        store.add(message("in flight", now));
        store.claimDue(now);
    }
    ScheduledMessageStore reopened(file);
    ASSERT_EQ(reopened.messages().size(), 1u);
    EXPECT_EQ(reopened.messages()[0].state, State::unconfirmed);
    EXPECT_EQ(reopened.messages()[0].error, closedDuringDispatch);
    EXPECT_EQ(fileContent().array()[0]["state"], JSONValue("unconfirmed"));
    EXPECT_TRUE(reopened.claimDue(now + std::chrono::hours(1)).empty());
}

TEST_F(ScheduledMessageStoreTest, LoadsSettledFilesUnchangedAndInFileOrder)
{
    const std::string content =
        R"([{"id":"00000000-0000-4000-8000-000000000002","conversationID":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b",)"
        R"("text":"b","permissionMode":"plan","scheduledTime":20,"created":1,"state":"rejected","error":null},)"
        R"({"id":"00000000-0000-4000-8000-000000000001","conversationID":"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B",)"
        R"("text":"a","permissionMode":"plan","scheduledTime":10.5,"created":1,"state":"pending"}])";
    writeFile(content);
    ScheduledMessageStore store(file);
    EXPECT_EQ(textsOf(store.messages()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(store.messages()[0].error, std::nullopt);
    EXPECT_EQ(store.messages()[1].conversationID, conversation);
    EXPECT_EQ(readWholeFile(file), content);
}

TEST_F(ScheduledMessageStoreTest, RefusesAFileThatIsNotAValidList)
{
    const std::string valid =
        R"("id":"00000000-0000-4000-8000-000000000001","conversationID":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b",)"
        R"("text":"a","scheduledTime":1,"created":1)";
    const std::vector<std::string> broken{
        "",
        "{}",
        "[{" + valid + R"(,"permissionMode":"plan","state":"sent"}])",
        "[{" + valid + R"(,"state":"pending"}])",
        "[{" + valid + R"(,"permissionMode":"plan","state":"pending","error":3}])",
        R"([{"id":"nope","conversationID":"6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b","text":"a","permissionMode":"p",)"
        R"("scheduledTime":1,"created":1,"state":"pending"}])",
    };
    for (const std::string &content : broken) {
        SCOPED_TRACE(content);
        writeFile(content);
        EXPECT_THROW(ScheduledMessageStore store(file), JSONError);
        EXPECT_EQ(readWholeFile(file), content);
    }
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_THROW(ScheduledMessageStore store(file), QuorlError);
}

TEST_F(ScheduledMessageStoreTest, AFailedWriteLeavesTheListAndTheFileAsTheyWere)
{
    const std::filesystem::path nested = file.parent_path() / "inner" / "scheduled-messages.json";
    ScheduledMessageStore store(nested);
    const ScheduledMessage kept = message("kept", now);
    store.add(kept);
    // A file standing where the folder was makes every later write fail.
    std::filesystem::remove_all(nested.parent_path());
    writeFileAtomically(nested.parent_path(), "not a folder");

    EXPECT_THROW(store.add(message("lost", now)), std::system_error);
    EXPECT_THROW(store.claimDue(now), std::system_error);
    EXPECT_EQ(store.messages(), std::vector<ScheduledMessage>{kept});
    EXPECT_THROW(store.cancel(kept.id), std::system_error);
    EXPECT_EQ(store.messages(), std::vector<ScheduledMessage>{kept});
}

} // namespace
} // namespace quorl
