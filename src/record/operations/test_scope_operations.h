#pragma once

#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/types/party.h"
#include "record/types/story_test.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// Adds a test found by an agent as discovered, refusing a duplicate of a
// test that is not retired (same name, or same command in the same folder).
ProjectTest proposeTest(StoreSession &session, ProjectTest test, const std::vector<QUuid> &scopes);
// Approves (or brings back) a test and sets its scopes. A recorded addedBy
// is never replaced; without an at-once count the stored one stays.
ProjectTest approveTest(StoreSession &session, const QUuid &testID, const std::string &proves,
                        const std::vector<QUuid> &scopes, const std::optional<std::string> &addedBy,
                        std::optional<std::int64_t> atOnce);
ProjectTest retireTest(StoreSession &session, const QUuid &testID);
// Selects a test for a story or trims it, with the reason in the story's
// history.
StoryTest changeTests(StoreSession &session, const QUuid &storyID, const QUuid &testID, bool selected,
                      const std::string &reason, const Party &by);
// Creates or updates the scope of that exact name with its path patterns
// and surfaces; a new scope without a kind is an app.
Scope setScope(StoreSession &session, const std::string &name, const std::optional<ScopeKind> &kind,
               const std::vector<std::string> &paths, const std::vector<QUuid> &surfaces);
void setScopesOfItem(StoreSession &session, const QUuid &itemID, const std::vector<QUuid> &scopes);
// Links a live test to exactly these scopes: unwanted links are
// soft-deleted, missing ones inserted in the order given, the rest kept.
void setScopesOfTest(StoreSession &session, const QUuid &testID, const std::vector<QUuid> &scopes);

} // namespace quorl
