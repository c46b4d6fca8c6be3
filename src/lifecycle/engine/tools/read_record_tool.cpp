#include "lifecycle/engine/tools/read_record_tool.h"

#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_reader.h"

namespace quorl {

QCoro::Task<JSONValue> readRecord(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                  ToolArguments arguments)
{
    // Every conversation may read every record of its project.
    (void)caller;
    const RecordReader reader(engine->store());
    arguments.offersWords("kind", readableKindWords());
    const std::string kind = arguments.text("kind");
    if (!readableKind(kind))
        failUnreadableKind(kind);
    const std::optional<std::string> id = arguments.optionalText("id");
    auto reading = reader.read(kind, id, [&arguments] { return arguments.optionalText("name"); });
    std::string text = co_await std::move(reading);
    co_return JSONValue(std::move(text));
}

} // namespace quorl
