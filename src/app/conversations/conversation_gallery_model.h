#pragma once

#include "app/model/observable_model.h"
#include "conversations/conversation_gallery_state.h"
#include "core/processes/cancellation_token.h"
#include "core/time/date.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace quorl {

class AppModel;
class Clock;
class ConversationRuntime;
class GalleryRPC;
class SystemActivity;
struct AppServices;

struct ConversationGallerySample {
    // The one time all parts of a sample are written against: a fixed date
    // where one is set (a screenshot wants the same picture every time),
    // else the clock's now. Locked, since sample content may be built off
    // the main thread.
    class Clock {
    public:
        Date now(const quorl::Clock &fallback) const;
        void fix(std::optional<Date> date);

    private:
        mutable std::mutex m_lock;
        std::optional<Date> m_fixed;
    };
};

// The conversation gallery: one sample conversation shown in any of the
// gallery's named states, so every state of the conversation view can be
// looked at without an agent. Its application model keeps its files in the
// gallery's own folder, delivers no schedules, runs no queue, keeps the
// machine from nothing, and talks only to a connection that never starts a
// child. Main thread only.
class ConversationGalleryModel final : public ObservableModel {
    Q_OBJECT
public:
    ConversationGalleryModel(const AppServices &services, std::filesystem::path directory,
                             QObject *parent = nullptr);
    ~ConversationGalleryModel() override;

    AppModel &model() const { return *m_model; }
    const std::shared_ptr<ConversationRuntime> &runtime() const { return m_runtime; }
    GalleryRPC &rpc() const { return *m_rpc; }
    const std::filesystem::path &directory() const { return m_directory; }
    ConversationGallerySample::Clock &sampleClock() { return m_sampleClock; }
    Date sampleNow() const;

    // Published fields.
    ConversationGalleryState state() const { return m_state; }
    // Stops the sample that plays, and stages and plays the state's own.
    void setState(ConversationGalleryState value);
    bool dark() const { return m_dark; }
    void setDark(bool value) { assign(m_dark, value); }
    int checklistStep() const { return m_checklistStep; }
    void setChecklistStep(int value) { assign(m_checklistStep, value); }

    // Whether the current sample still moves.
    bool playing() const { return m_sample.has_value(); }

private:
    void play();

    std::unique_ptr<SystemActivity> m_activity;
    std::shared_ptr<const AppServices> m_services;
    std::filesystem::path m_directory;
    std::unique_ptr<GalleryRPC> m_rpc;
    std::unique_ptr<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    ConversationGallerySample::Clock m_sampleClock;
    ConversationGalleryState m_state = ConversationGalleryState::conversation;
    bool m_dark = false;
    int m_checklistStep = 0;
    // The task that plays the current sample, stopped through its source.
    std::optional<CancellationSource> m_sample;
};

} // namespace quorl
