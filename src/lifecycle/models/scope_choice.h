#pragma once

#include "record/vocabulary/vocabulary_proof.h"

#include <QUuid>

#include <string>
#include <vector>

namespace quorl {

struct Scope;

// One scope a test can belong to.
struct ScopeChoice {
    QUuid id;
    std::string name;
    ScopeKind kind = ScopeKind::app;

    static ScopeChoice of(const Scope &scope);
    // Stably by name in plain character order, so upper case comes first
    // and equal names keep the order given.
    static std::vector<ScopeChoice> byName(const std::vector<Scope> &scopes);

    bool operator==(const ScopeChoice &) const = default;
};

} // namespace quorl
