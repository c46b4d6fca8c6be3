#include "operations_fixture.h"

#include "record/types/event.h"
#include "record/database/live_select.h"
#include "record/database/sqlite_database.h"
#include "record_test_support.h"

namespace quorl::testing {

OperationsTest::OperationsTest()
{
    const std::filesystem::path file = pathIn(m_directory);
    placeCurrentRecord(file);
    m_database = std::make_unique<SQLiteDatabase>(file);
    m_session = std::make_unique<StoreSession>(*m_database, m_clock);
}

OperationsTest::~OperationsTest() = default;

Item OperationsTest::addItem(const std::string &title, std::optional<Resolution> resolution)
{
    const std::optional<Date> resolvedAt = resolution ? std::optional(m_session->now()) : std::nullopt;
    return m_session->insert(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt,
                                  std::nullopt, resolution, resolvedAt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional));
}

Epic OperationsTest::addEpic(const std::string &title, std::optional<std::string> planHash)
{
    return m_session->insert(Epic(std::nullopt, title, "", "", std::move(planHash), std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  false, false, false));
}

RoleConversation OperationsTest::addConversation(ConversationRole role, std::optional<ConversationAboutKind> aboutKind,
                                                 std::optional<QUuid> aboutID)
{
    return m_session->insert(
        RoleConversation(role, aboutKind, aboutID, Provider::claude, std::nullopt, m_session->now()));
}

Surface OperationsTest::addSurface(const std::string &name, std::int64_t slots)
{
    return m_session->insert(Surface(name, SurfaceKind::browser, "http://localhost", slots, std::nullopt, std::nullopt,
                                     false, std::nullopt, std::nullopt));
}

Subtask OperationsTest::addSubtask(const QUuid &storyID, std::int64_t position, bool prototype)
{
    return m_session->insert(Subtask(storyID, position, "part " + std::to_string(position), std::nullopt, "it works",
                                     "its colour", prototype));
}

Show OperationsTest::addShow(const QUuid &storyID, const QUuid &surfaceID, const QUuid &conversationID,
                             std::optional<QUuid> subtaskID)
{
    return m_session->insert(
        Show(storyID, subtaskID, surfaceID, conversationID, "abc123", "the page", std::nullopt, m_session->now()));
}

std::int64_t OperationsTest::rowCount(const std::string &table)
{
    return m_session->database().queryInt("SELECT COUNT(*) FROM " + table).value_or(-1);
}

std::int64_t OperationsTest::liveCount(const std::string &table)
{
    return m_session->database().queryInt("SELECT COUNT(*) FROM " + table + " WHERE deleted_at IS NULL").value_or(-1);
}

OperationsTest::Snapshot OperationsTest::snapshot()
{
    Snapshot result;
    const auto tables = m_session->database().query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {}, "sqlite_master");
    for (const Row &table : tables) {
        const std::string name = table.text("name");
        auto &rows = result[name];
        for (const Row &row : m_session->database().query("SELECT * FROM \"" + name + "\"", {}, name))
            rows.push_back(row.values());
    }
    return result;
}

std::vector<Event> OperationsTest::eventsOf(const QUuid &subjectID)
{
    return selectLive<Event>(*m_session, "subject_id = ?", "at, created_at, rowid", {sqlUUID(subjectID)});
}

std::vector<std::pair<std::string, std::optional<std::string>>> OperationsTest::history(const QUuid &subjectID)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> lines;
    for (const Event &event : eventsOf(subjectID))
        lines.emplace_back(std::string(rawValue(event.kind)), event.detail);
    return lines;
}

std::optional<QUuid> OperationsTest::eventsConversation(const QUuid &subjectID)
{
    const auto events = eventsOf(subjectID);
    if (events.empty())
        return std::nullopt;
    return events.front().conversationID;
}

} // namespace quorl::testing
