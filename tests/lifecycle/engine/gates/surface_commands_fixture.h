#pragma once

#include "conversation_tools_fixture.h"
#include "engine_fixture.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/types/event.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl::testing {

// The real engine, with a free-disk figure the test sets and a stretch
// keeper that only notes what it is asked.
class SurfaceWiring final : public EngineWiring {
public:
    std::optional<std::int64_t> freeKB;
    EngineLog log = std::make_shared<std::vector<std::string>>();

protected:
    std::shared_ptr<LifecycleEngine> build(std::shared_ptr<ProjectStore> store, AppModel &model,
                                           std::shared_ptr<EngineWork> carried) override;
    std::unique_ptr<StretchKeeping> makeStretches(LifecycleEngine &) override
    {
        return std::make_unique<RecordingStretches>(log);
    }
};

// A project whose real engine runs surface commands: small shell commands
// that append a word and the story's branch to a trace file, each story in
// its own environment folder whose branch is the story's label.
class SurfaceCommandsTest : public ConversationToolsTest {
protected:
    SurfaceCommandsTest();

    void openEngine();
    LifecycleEngine &engine() const;

    // A story; with a label, in an environment of its own whose branch is
    // the label.
    Item story(const std::string &title, const std::optional<std::string> &label = std::nullopt);
    Environment environmentOf(const Item &story);
    Surface surface(const std::string &name, std::int64_t slots, std::optional<std::string> install,
                    std::optional<std::string> stop);
    // A show of the story stored at the clock's now, shown `shownAt`.
    Show show(const Item &story, const Surface &surface, Date shownAt);
    Show show(const Item &story, const Surface &surface) { return show(story, surface, clock.now()); }
    // Story "a" shown, then story "b" a second later, both handed to the
    // engine and their work waited for.
    std::pair<Show, Show> shownInTurn(const Surface &surface);
    Show judged(Show show);
    Show stored(const QUuid &show);
    std::vector<Event> warnings(const QUuid &story);

    // The command that appends "<word> <the story's branch>" to the trace.
    std::string traced(const std::string &word) const;
    std::vector<std::string> trace() const;
    // Waits for every surface chain to end.
    void settle();
    std::filesystem::path logs() const;
    std::filesystem::path logOf(const Surface &surface, const std::string &step, const Show &show) const;
    std::vector<std::string> appLogLines(const std::string &containing) const;

    SurfaceWiring surfaces;
    std::filesystem::path places;
    std::filesystem::path traceFile;
    std::int64_t nextIndex = 1;
    int shows = 0;
    std::optional<QUuid> developer;
};

} // namespace quorl::testing
