#pragma once

#include "conversation_tools_fixture.h"
#include "governance/governance_library.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "record/vocabulary/vocabulary_history.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {
class LifecycleQueue;
}

namespace quorl::testing {

inline bool holds(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// A pattern and principle library whose listings and coverage the test
// sets; every item it lists covers the paths it is asked about.
class ListedLibrary final : public GovernanceLibrary {
public:
    GovernanceListing patterns;
    GovernanceListing principles;

    QCoro::Task<GovernanceListing> list(std::filesystem::path project, GovernanceKind kind) override;
    QCoro::Task<GovernanceCovering> covering(std::filesystem::path project, std::vector<std::string> paths,
                                            std::vector<std::vector<std::string>> groups) override;
};

// The real engine of a project that is a git repository on "main" with a
// README that says what it is and an untracked ".env", its role
// conversations reaching the fake bridge, which answers every turn.
class PickUpTest : public ConversationToolsTest {
protected:
    PickUpTest();

    void openEngine();
    LifecycleEngine &engine() const;
    // The project's settings file, as the person writes it.
    void settings(const std::string &json) const;
    CreatedEnvironment create(const std::string &slug,
                              std::optional<std::string> branch = std::nullopt);
    std::vector<Environment> environments();
    std::vector<Environment> liveEnvironments();
    // Git's trimmed output in the folder; fails the test on an error.
    static std::string git(const std::filesystem::path &folder, const std::vector<std::string> &arguments);
    // Every turn the bridge was sent for the conversation, once the first
    // has arrived.
    std::vector<std::string> sentTurns(const QUuid &conversation) const;
    // A story resolved as a story, of the epic when given.
    Item story(const std::string &title, std::optional<QUuid> epic = std::nullopt);
    // An epic whose build started, written for a plan item.
    Epic startedEpic(const std::string &title);
    // The warnings recorded about a subject, oldest first.
    std::vector<std::string> warnings(const QUuid &subject);
    // The details of the subject's events of the kind, oldest first.
    std::vector<std::string> eventDetails(const QUuid &subject, EventKind kind);
    // Lets a look the queue started by itself (a record change, the clock's
    // move) end before the engine it works on goes, then stops the queue.
    static void finishQueue(LifecycleQueue &queue);

    std::shared_ptr<ListedLibrary> library = std::make_shared<ListedLibrary>();
};

} // namespace quorl::testing
