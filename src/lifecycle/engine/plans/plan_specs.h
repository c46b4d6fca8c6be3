#pragma once

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The validated entries a plan tool reads from its arguments before it
// writes anything. Texts are kept exactly as the agent sent them: they are
// trimmed only to test for emptiness.

struct PhaseSpec {
    std::string name;
    std::string proves;
};

struct StorySpec {
    std::string title;
    std::string focus;
    // None when not given; an empty text stays an empty text.
    std::optional<std::string> body;
    // Always one of the plan's phase names.
    std::string phase;
    std::optional<QUuid> itemID;
    // In the agent's order, repeats included; none when not given, empty
    // when given empty.
    std::optional<std::vector<QUuid>> scopeIDs;
};

struct SubtaskSpec {
    std::string what;
    std::optional<QUuid> surfaceID;
    std::string judge;
    // Never absent: the empty text when not given.
    std::string notJudge;
    bool prototype = false;
};

struct TestSpec {
    QUuid testID;
    bool selected = false;
    // None when not given or blank.
    std::optional<std::string> reason;
};

} // namespace quorl
