#include "support/views/view_fixture.h"

#include "app/model/app_model.h"

namespace quorl::testing {

AppModel &ViewFixture::root()
{
    if (!m_root)
        m_root = app.makeRoot(false);
    return *m_root;
}

TranscriptEntry ViewFixture::entry(std::string id, std::string role, std::string text)
{
    return TranscriptEntry::message(std::move(id), std::move(role), std::move(text));
}

std::shared_ptr<ConversationRuntime> ViewFixture::runtime(const std::string &title,
                                                          const std::vector<TranscriptEntry> &entries)
{
    Conversation record = Conversation::create(Provider::claude, projectRoot.string(), now);
    record.title = title;
    auto runtime = std::make_shared<ConversationRuntime>(record, clock);
    for (const TranscriptEntry &entry : entries)
        runtime->put(entry);
    // A runtime publishes what was put after a short delay.
    if (!entries.empty())
        clock.advance(ConversationRuntime::publicationDelay);
    return runtime;
}

} // namespace quorl::testing
