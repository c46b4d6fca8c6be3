#pragma once

#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/subtask.h"

#include "record/record_test_support.h"
#include "support/run_task.h"

#include <QUuid>

#include <string>

namespace quorl::testing {

// A readable fixed id: "0000000n-0000-4000-8000-000000000000" with the
// leading group given in hexadecimal, so texts and prefixes can be spelt
// out in the tests.
QUuid fixedID(std::string_view leading);
// The same id as the agents write it.
std::string fixedIDText(std::string_view leading);

// Plain records with the fields the lookups and texts read; the rest is
// the least each record's checks accept.
Item itemRecord(std::string title, std::optional<Resolution> resolution = std::nullopt);
Epic epicRecord(std::string title);
Phase phaseRecord(const QUuid &epicID, std::int64_t position, std::string name, std::string proves = {});
Subtask subtaskRecord(const QUuid &storyID, std::int64_t position, std::string what);
Surface surfaceRecord(std::string name);
Scope scopeRecord(std::string name, ScopeKind kind = ScopeKind::feature);
ProjectTest testRecord(std::string name, TestStatus status = TestStatus::approved);
RoleConversation conversationRecord(ConversationRole role = ConversationRole::developer);
Show showRecord(const QUuid &storyID, const QUuid &surfaceID, const QUuid &conversationID, std::string whatToCheck);
Question questionRecord(const QUuid &conversationID, std::string text);
Input inputRecord(InputKind kind, const QUuid &aboutID);
Note noteRecord(NoteAboutKind kind, const QUuid &aboutID, std::string text);
Finding findingRecord(std::string what);
Release releaseRecord(std::optional<std::string> version = std::nullopt);
Service serviceRecord(std::string name);
Environment environmentRecord(std::int64_t index, std::string path);

// A store with a fixed-id record inserter; every row is stored at the
// manual clock's time, so rows come back in insertion order.
class RecordFixture : public StoreFixture {
protected:
    template<typename T>
    T add(T record, std::string_view leading = {})
    {
        if (!leading.empty())
            record.id = fixedID(leading);
        return runTask(store->insert(std::move(record)));
    }
    template<typename T>
    void remove(const QUuid &id)
    {
        runTask(store->remove<T>(id));
    }
};

} // namespace quorl::testing
