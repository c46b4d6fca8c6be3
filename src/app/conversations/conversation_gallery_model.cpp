#include "app/conversations/conversation_gallery_model.h"

#include "app/conversations/conversation_gallery_samples.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/gallery_rpc.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/processes/cancellation_token.h"
#include "platform/desktop/system_activity.h"

namespace quorl {

namespace {

// A sample that looks busy must not keep the machine awake.
class NoSystemActivity final : public SystemActivity {
public:
    std::unique_ptr<Hold> begin(const std::string &) override { return std::make_unique<Hold>(); }
};

std::shared_ptr<const AppServices> galleryServices(const AppServices &given, SystemActivity &activity)
{
    auto services = std::make_shared<AppServices>(given.clock, given.agentClient, given.hub, activity,
                                                  given.fileWatching);
    // No engine, add-ons, browsers, child processes or process environment:
    // nothing of the person's reaches the sample, and it starts nothing that
    // would need them.
    services->home = given.home;
    return services;
}

} // namespace

Date ConversationGallerySample::Clock::now(const quorl::Clock &fallback) const
{
    const std::lock_guard lock(m_lock);
    return m_fixed.value_or(fallback.now());
}

void ConversationGallerySample::Clock::fix(std::optional<Date> date)
{
    const std::lock_guard lock(m_lock);
    m_fixed = date;
}

ConversationGalleryModel::ConversationGalleryModel(const AppServices &services, std::filesystem::path directory,
                                                   QObject *parent)
    : ObservableModel(parent), m_activity(std::make_unique<NoSystemActivity>()),
      m_services(galleryServices(services, *m_activity)), m_directory(std::move(directory)),
      m_rpc(std::make_unique<GalleryRPC>(services.clock))
{
    m_model = std::make_unique<AppModel>(*m_rpc, *m_rpc, m_services, m_directory, false, false, false, false);
    Conversation record = Conversation::create(Provider::claude, (m_directory / "sample-project").string(),
                                               services.clock.now());
    record.title = "Checkout flow";
    m_runtime = std::make_shared<ConversationRuntime>(std::move(record), services.clock);
    m_model->shared().setConversations({m_runtime});
    stageGallerySample(*this, m_state);
}

ConversationGalleryModel::~ConversationGalleryModel()
{
    if (m_sample)
        m_sample->cancel();
}

Date ConversationGalleryModel::sampleNow() const
{
    return m_sampleClock.now(m_services->clock);
}

void ConversationGalleryModel::setState(ConversationGalleryState value)
{
    if (m_sample) {
        m_sample->cancel();
        m_sample.reset();
    }
    assign(m_state, value);
    stageGallerySample(*this, value);
    if (gallerySampleMoves(value))
        play();
}

void ConversationGalleryModel::play()
{
    m_sample.emplace();
    const CancellationToken stop = m_sample->token();
    auto task = [](QPointer<ConversationGalleryModel> self, ConversationGalleryState state,
                   CancellationToken stop) -> QCoro::Task<void> {
        try {
            co_await playGallerySample(self, state, stop);
        } catch (const CancellationError &) {
            co_return;
        }
        // Only the sample that ran to its end clears the marker; a stopped
        // one's successor holds it by now.
        if (self && !stop.isCancelled())
            self->m_sample.reset();
    };
    startDetached(task(QPointer(this), m_state, stop), m_model->sharedLog());
}

} // namespace quorl
