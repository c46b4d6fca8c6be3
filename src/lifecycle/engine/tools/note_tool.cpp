#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/conversation_tools.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/note_operations.h"
#include "record/releases/release.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/note.h"

namespace quorl {

namespace {

QCoro::Task<QUuid> noteSubject(RecordLookups lookups, NoteAboutKind kind, std::string text, std::string tool,
                               std::string field)
{
    switch (kind) {
    case NoteAboutKind::item:
        co_return co_await lookups.resolveID<Item>(std::move(text), std::move(tool), std::move(field));
    case NoteAboutKind::epic:
        co_return co_await lookups.resolveID<Epic>(std::move(text), std::move(tool), std::move(field));
    case NoteAboutKind::release:
        co_return co_await lookups.resolveID<Release>(std::move(text), std::move(tool), std::move(field));
    }
    co_return QUuid();
}

} // namespace

// The id is resolved before the text is read, so a call lacking both is
// told about the id first.
QCoro::Task<JSONValue> note(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, ToolArguments arguments)
{
    const ToolArguments about = arguments.object("about");
    const NoteAboutKind kind = about.choice<NoteAboutKind>("kind");
    std::string idText = about.text("id");
    const EngineRecord store = engine->store();
    auto resolving = noteSubject(engine->lookups(), kind, std::move(idText), arguments.tool(), about.name("id"));
    const QUuid subject = co_await std::move(resolving);
    std::string text = arguments.text("text");
    auto writing = store->perform([kind, subject, text = std::move(text), by = caller.id](StoreSession &session) {
        return quorl::note(session, kind, subject, text, by);
    });
    const Note written = co_await std::move(writing);
    co_return ToolResult{{"note", ToolValue::id(written.id)}};
}

} // namespace quorl
