#pragma once

#include <QUuid>

#include <string>

namespace quorl {

// One line at the foot of a card: a story's subtask or an epic's story,
// with a short stage word that may be empty.
struct CardLine {
    QUuid id;
    std::string name;
    std::string stage;
    bool finished = false;
    // The line waits on the person.
    bool yours = false;

    bool operator==(const CardLine &) const = default;
};

} // namespace quorl
