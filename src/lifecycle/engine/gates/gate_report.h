#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorl {

struct Epic;
struct GateOutcome;
struct Phase;
struct ProjectTest;

// The texts agents read about a gate: pure, reading nothing and failing on
// nothing; missing parts leave their lines out.

// The report of a finished gate under a label naming it ("The story gate
// of ‘…’"): the headline with the result and, when green, the counts; then
// the flaky tests, the failing tests and the warnings worth listing.
std::string gateReport(const GateOutcome &outcome, const std::string &label);
// The paragraph for a gate whose selected tests did not all run because
// some are not approved; none otherwise.
std::optional<std::string> unproved(const GateOutcome &outcome);
// The title of the fix item of a red phase gate, or of the epic gate when
// there is no phase. It is the item's key, so one gate always gives one
// title.
std::string fixTitle(const Epic &epic, const std::optional<Phase> &phase);
// One warning per selected test that is not approved, in the given order.
std::vector<std::string> unapproved(const std::vector<ProjectTest> &tests);

} // namespace quorl
