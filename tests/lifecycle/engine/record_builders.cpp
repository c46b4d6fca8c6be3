#include "record_builders.h"

namespace quorl::testing {

QUuid fixedID(std::string_view leading)
{
    const std::string padded = std::string(8 - std::min<std::size_t>(8, leading.size()), '0') + std::string(leading);
    return QUuid::fromString(QString::fromStdString(padded + "-0000-4000-8000-000000000000"));
}

std::string fixedIDText(std::string_view leading)
{
    return fixedID(leading).toString(QUuid::WithoutBraces).toStdString();
}

Item itemRecord(std::string title, std::optional<Resolution> resolution)
{
    const std::optional<Date> resolvedAt = resolution ? std::optional<Date>(Date{}) : std::nullopt;
    return Item(std::move(title), "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                resolution, resolvedAt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, false, PrototypeWish::optional);
}

Epic epicRecord(std::string title)
{
    return Epic(std::nullopt, std::move(title), "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
}

Phase phaseRecord(const QUuid &epicID, std::int64_t position, std::string name, std::string proves)
{
    return Phase(epicID, position, std::move(name), std::move(proves));
}

Subtask subtaskRecord(const QUuid &storyID, std::int64_t position, std::string what)
{
    return Subtask(storyID, position, std::move(what), std::nullopt, "", "", false);
}

Surface surfaceRecord(std::string name)
{
    return Surface(std::move(name), SurfaceKind::browser, "http://localhost:3000", 1, std::nullopt, std::nullopt, false,
                   std::nullopt, std::nullopt);
}

Scope scopeRecord(std::string name, ScopeKind kind)
{
    return Scope(std::move(name), kind);
}

ProjectTest testRecord(std::string name, TestStatus status)
{
    return ProjectTest(std::move(name), "unit", "make check", std::string("it works"), status, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

RoleConversation conversationRecord(ConversationRole role)
{
    return RoleConversation(role, std::nullopt, std::nullopt, Provider::claude, std::nullopt, Date{});
}

Show showRecord(const QUuid &storyID, const QUuid &surfaceID, const QUuid &conversationID, std::string whatToCheck)
{
    return Show(storyID, std::nullopt, surfaceID, conversationID, "0123456789abcdef0123456789abcdef01234567",
                std::move(whatToCheck), std::nullopt, Date{});
}

Question questionRecord(const QUuid &conversationID, std::string text)
{
    return Question(conversationID, std::move(text), std::nullopt, QuestionRoute::person, std::nullopt, Date{},
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

Input inputRecord(InputKind kind, const QUuid &aboutID)
{
    return Input(kind, aboutID, std::nullopt, std::nullopt, Date{}, Party::quorl(), std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

Note noteRecord(NoteAboutKind kind, const QUuid &aboutID, std::string text)
{
    return Note(kind, aboutID, std::nullopt, std::move(text));
}

Finding findingRecord(std::string what)
{
    return Finding(FindingKind::cleanup, std::move(what), "It slows the build.", "scripts/", std::nullopt,
                   FindingStatus::open);
}

Release releaseRecord(std::optional<std::string> version)
{
    return Release(ReleaseKind::minor, ReleaseDeploys::word, std::move(version));
}

Service serviceRecord(std::string name)
{
    return Service(std::nullopt, std::nullopt, std::move(name), "npm run dev", "/tmp/project", std::nullopt,
                   std::nullopt, std::nullopt, std::nullopt, std::nullopt, Date{}, std::nullopt);
}

Environment environmentRecord(std::int64_t index, std::string path)
{
    return Environment(index, EnvironmentMode::worktree, std::move(path), std::string("story/sign-in"), std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, EnvironmentStatus::up);
}

} // namespace quorl::testing
