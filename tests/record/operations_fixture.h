#pragma once

#include "core/quorl_error.h"
#include "record/row.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

// A freshly migrated project record in a temporary folder, reached the way
// store operations reach it on the store's executor, with builders for the
// records the operations start from.
class OperationsTest : public ::testing::Test {
protected:
    OperationsTest();
    ~OperationsTest() override;

    StoreSession &session() { return *m_session; }
    ManualClock &clock() { return m_clock; }
    const QUuid &projectID() const { return m_projectID; }

    Item addItem(const std::string &title, std::optional<Resolution> resolution = std::nullopt);
    Item addStory(const std::string &title) { return addItem(title, Resolution::story); }
    Epic addEpic(const std::string &title, std::optional<std::string> planHash = std::nullopt);
    template <RecordType T>
    T update(const T &record)
    {
        return m_session->update(record);
    }
    RoleConversation addConversation(ConversationRole role = ConversationRole::developer,
                                     std::optional<ConversationAboutKind> aboutKind = std::nullopt,
                                     std::optional<QUuid> aboutID = std::nullopt);
    Surface addSurface(const std::string &name, std::int64_t slots = 1);
    Subtask addSubtask(const QUuid &storyID, std::int64_t position, bool prototype = false);
    Show addShow(const QUuid &storyID, const QUuid &surfaceID, const QUuid &conversationID,
                 std::optional<QUuid> subtaskID = std::nullopt);

    // Rows of a table, soft-deleted ones included.
    std::int64_t rowCount(const std::string &table);
    std::int64_t liveCount(const std::string &table);
    // Every row of every table, to show that a refused call wrote nothing.
    using Snapshot = std::map<std::string, std::vector<Row::Values>>;
    Snapshot snapshot();

    // The events of a subject, oldest first, as kind and detail.
    std::vector<std::pair<std::string, std::optional<std::string>>> history(const QUuid &subjectID);
    std::vector<Event> eventsOf(const QUuid &subjectID);
    // The conversation of the subject's first event.
    std::optional<QUuid> eventsConversation(const QUuid &subjectID);

    void advance(int milliseconds = 1000) { m_clock.advance(Duration(milliseconds)); }

private:
    QTemporaryDir m_directory;
    ManualClock m_clock;
    QUuid m_projectID = QUuid::createUuid();
    std::unique_ptr<SQLiteDatabase> m_database;
    std::unique_ptr<StoreSession> m_session;
};

// Fails unless `call` throws a QuorlError with exactly `sentence` and the
// record is unchanged by it.
#define EXPECT_REFUSED(call, sentence)                                                                                 \
    do {                                                                                                               \
        const auto before_ = snapshot();                                                                               \
        try {                                                                                                          \
            call;                                                                                                      \
            ADD_FAILURE() << "Expected the refusal: " << (sentence);                                                   \
        } catch (const QuorlError &error_) {                                                                           \
            EXPECT_EQ(error_.message(), std::string(sentence));                                                        \
        }                                                                                                              \
        EXPECT_TRUE(before_ == snapshot()) << "The refused call left rows behind.";                                    \
    } while (false)

// As EXPECT_REFUSED for a write the database itself refuses (a reference
// to no row, a second live row under a unique key), whose wording comes
// from SQLite.
#define EXPECT_WRITE_REFUSED(call)                                                                                     \
    do {                                                                                                               \
        const auto before_ = snapshot();                                                                               \
        try {                                                                                                          \
            call;                                                                                                      \
            ADD_FAILURE() << "Expected the database to refuse the write.";                                             \
        } catch (const QuorlError &error_) {                                                                           \
            EXPECT_TRUE(error_.message().starts_with("Record write failed: ")) << error_.message();                    \
        }                                                                                                              \
        EXPECT_TRUE(before_ == snapshot()) << "The refused call left rows behind.";                                    \
    } while (false)

} // namespace quorl::testing
