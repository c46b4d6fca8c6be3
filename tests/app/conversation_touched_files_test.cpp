#include "app/conversations/conversation_runtime.h"
#include "conversations/transcript/transcript_entry.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TranscriptEntry toolEntry(std::string id, std::string tool, const char *input, std::vector<std::string> changed = {})
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = "Tool";
    entry.tool = TranscriptTool{std::move(tool), JSONValue::decode(input), std::move(changed), std::nullopt};
    return entry;
}

TEST(ConversationTouchedFilesTest, EditToolsNameTheirFilesOnceInTranscriptOrder)
{
    testing::ManualClock clock;
    ConversationRuntime runtime(Conversation::create(Provider::claude, "/work/p", clock.now()), clock);
    TranscriptEntry message;
    message.id = "m";
    message.role = "Assistant";
    message.text = "Edited /work/p/ignored.c";
    runtime.replace({
        message,
        toolEntry("1", "Edit", R"({"file_path": "/work/p/b.c"})"),
        toolEntry("2", "Bash", R"({"command": "touch x", "file_path": "/work/p/not-an-edit.c"})"),
        toolEntry("3", "Write", R"({"file_path": "/work/p/a.c"})"),
        toolEntry("4", "NotebookEdit", R"({"notebook_path": "n.ipynb"})"),
        toolEntry("5", "MultiEdit", R"({"file_path": "/work/p/b.c"})"),
        // Listed changes win over the input, whatever the tool.
        toolEntry("6", "apply_patch", R"({"file_path": "/work/p/input.c"})", {"c.c", "/work/p/a.c"}),
        toolEntry("7", "Edit", R"({"file_path": "", "notebook_path": "skipped.ipynb"})"),
        toolEntry("8", "Write", R"({"file_path": 7})"),
    });

    EXPECT_EQ(runtime.touchedFiles(), (std::vector<std::string>{"/work/p/b.c", "/work/p/a.c", "n.ipynb", "c.c"}));
}

} // namespace
} // namespace quorl
