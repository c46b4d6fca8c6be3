#pragma once

#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle_record_fixture.h"
#include "conversations/transcript/transcript_entry.h"
#include "app/app_model_fixture.h"

#include <memory>
#include <vector>

namespace quorl::testing {

// What views are drawn from, for widget tests and the screens tool alike: a
// real record filled through the store, the London zone and a fixed now
// (from the lifecycle record fixture), a root application model in a
// temporary home (from the application model fixture), and conversation
// runtimes with their transcript entries put into them.
class ViewFixture : public LifecycleRecordTest {
public:
    using LifecycleRecordTest::add;
    using LifecycleRecordTest::addEnvironment;
    using LifecycleRecordTest::addEpic;
    using LifecycleRecordTest::addItem;
    using LifecycleRecordTest::addInput;
    using LifecycleRecordTest::addQuestion;
    using LifecycleRecordTest::addRoleConversation;
    using LifecycleRecordTest::addStory;
    using LifecycleRecordTest::addSurface;
    using LifecycleRecordTest::addSubtask;
    using LifecycleRecordTest::addShow;
    using LifecycleRecordTest::addStretch;
    using LifecycleRecordTest::change;
    using LifecycleRecordTest::conversation;
    using LifecycleRecordTest::minutesAgo;
    using LifecycleRecordTest::clock;
    using LifecycleRecordTest::london;
    using LifecycleRecordTest::now;
    using LifecycleRecordTest::projectRoot;
    using LifecycleRecordTest::store;

    AppModelFixture app;

    // The root model, made on first use.
    AppModel &root();

    // An entry of a message: who speaks ("You", "Assistant", …) and its markdown.
    static TranscriptEntry entry(std::string id, std::string role, std::string text);

    // A runtime of a Claude conversation titled `title`, created at the
    // fixture's now, with `entries` put into it in order and published (the
    // clock moves on by the runtime's publication delay).
    std::shared_ptr<ConversationRuntime> runtime(const std::string &title,
                                                 const std::vector<TranscriptEntry> &entries = {});

protected:
    // The fixture is also made outside a test, by the screens tool.
    void TestBody() override {}

private:
    std::unique_ptr<AppModel> m_root;
};

} // namespace quorl::testing
