#pragma once

#include "record_builders.h"
#include "work_record_fixture.h"

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/types/question.h"

#include <string>
#include <vector>

namespace quorl::testing {

// A real project record with the builders the overview's rows read, and
// the app log the load writes its record gaps to.
class OverviewTest : public WorkRecordTest {
protected:
    LifecycleOverview overview() { return runTask(LifecycleOverview::load(store, clock.now(), log)); }
    std::vector<NeedsYouRow> needsYou() { return runTask(LifecycleOverview::needsYouRows(store, log)); }

    Item addItem(const std::string &title, std::optional<Resolution> resolution = std::nullopt);
    RoleConversation addConversationAbout(ConversationAboutKind kind, const QUuid &about,
                                          ConversationRole role = ConversationRole::planner);
    Question addQuestion(const QUuid &conversation, const std::string &text);
    Stretch addWorking(StretchSubjectKind kind, const QUuid &subject, std::optional<Date> endedAt = std::nullopt,
                       StretchKind stretchKind = StretchKind::working);
    // A release with a version is one that has started.
    Release addRelease(std::optional<std::string> version = std::nullopt);
    GateRun addRunningGate(GateKind kind, const QUuid &subject);
    Finding addFindingWith(FindingKind kind, const std::string &what, FindingStatus status,
                           std::optional<SetupPart> part = std::nullopt, std::optional<Date> doneAt = std::nullopt);
    Input answer(Input input, InputVerdict verdict);
    void addWarning(const std::string &detail, Date at);

    // The messages the app log holds, oldest first.
    std::vector<std::string> logged() const;
};

} // namespace quorl::testing
