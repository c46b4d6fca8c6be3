#include "support/views/view_fixture.h"

#include "app/app_model.h"

namespace quorl::testing {

AppModel &ViewFixture::root()
{
    if (!m_root)
        m_root = app.makeRoot(false);
    return *m_root;
}

std::shared_ptr<ConversationRuntime> ViewFixture::runtime(const std::string &title,
                                                          const std::vector<TranscriptEntry> &entries)
{
    Conversation record = Conversation::create(Provider::claude, projectRoot.string(), now);
    record.title = title;
    auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    for (const TranscriptEntry &entry : entries)
        runtime->put(entry);
    return runtime;
}

} // namespace quorl::testing
