#include "conversations/lifecycle_record_fixture.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/cards/lean_line.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/views/markup_shown.h"

namespace quorl {
namespace {

// What agents write into titles and warnings, shaped so that Qt would take
// it for markup: bold, and an image read from a local file.
const QString agentMarkup = QStringLiteral("<b>Checkout</b> <img src=\"/nowhere/agent.png\">");

class RecordTextMarkupTest : public testing::LifecycleRecordTest {
protected:
    LeanStory leanRowOf(const Item &item)
    {
        const Date now = clock.now();
        return testing::runTask(store->perform([subject = item.id, now](StoreSession &session) {
            return LeanStories::read(session, subject, std::nullopt, std::nullopt, now);
        }));
    }
};

TEST_F(RecordTextMarkupTest, ALeanRowShowsATitleAndWarningsAsWritten)
{
    const std::string written = agentMarkup.toStdString();
    struct Case {
        const char *name;
        Item item;
    };
    const Case cases[] = {
        {"a story's lean card", addStory(written)},
        {"an item in planning", addItem(written)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LeanStory row = leanRowOf(c.item);
        ASSERT_EQ(row.title, written);
        row.warnings = {written};
        LifecycleParts::LeanLine line(row);
        EXPECT_EQ(markupShownUnder(line, agentMarkup).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_GE(toolTipsShowing(line, agentMarkup), 1);
    }
}

} // namespace
} // namespace quorl
