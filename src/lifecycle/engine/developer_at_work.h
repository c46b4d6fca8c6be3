#pragma once

#include "record/types/item.h"

#include <QUuid>

namespace quorl {

// A story of an epic that a developer still works on: resolved as a
// story, with a developer conversation, and not merged.
struct DeveloperAtWork {
    Item story;
    QUuid conversation;

    bool operator==(const DeveloperAtWork &) const = default;
};

} // namespace quorl
