#pragma once

#include "lifecycle/models/scope_choice.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;

// One scope as the project settings page shows and edits it. A card not
// saved yet carries a fresh id that creating it does not use.
struct ScopeCard {
    QUuid id;
    // As typed; trimmed when saved.
    std::string name;
    ScopeKind kind = ScopeKind::app;
    std::vector<std::string> paths;
    std::vector<ScopeChoice> tests;
    std::vector<ScopeChoice> surfaces;

    bool operator==(const ScopeCard &) const = default;
};

// The record's live scopes as cards, with the tests and surfaces a scope
// can be linked to, and the two writes the page makes from an edited card.
// No write is one transaction: each store call commits on its own, so a
// failure keeps what the earlier calls wrote and the card's next save
// finishes it.
struct ProjectScopes {
    std::vector<ScopeCard> scopes;
    // The live tests that are not retired, in creation order.
    std::vector<ScopeChoice> tests;
    std::vector<ScopeChoice> surfaces;

    bool operator==(const ProjectScopes &) const = default;

    static QCoro::Task<ProjectScopes> load(std::shared_ptr<ProjectStore> store);
    // Throws "A scope needs its name." or "A scope named <name> already
    // exists." before writing anything.
    static QCoro::Task<void> create(ScopeCard card, std::shared_ptr<ProjectStore> store);
    // Throws "A scope needs its name.", "This scope is no longer in the
    // record." or, for a rename onto another live scope's name, "A scope
    // named <name> already exists." before writing anything.
    static QCoro::Task<void> save(ScopeCard card, std::shared_ptr<ProjectStore> store);

    // Spaces of every kind and tabs off both ends; line breaks stay.
    static std::string trimmed(const std::string &text);
};

} // namespace quorl
