#include "record/vocabulary/vocabulary_proof.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(ScopeKind, "app", "feature")
QUORL_DEFINE_STORE_ENUM(TestStatus, "discovered", "approved", "retired")
QUORL_DEFINE_STORE_ENUM(GateKind, "story", "phase", "epic", "release", "test")
QUORL_DEFINE_STORE_ENUM(GateSubjectKind, "story", "phase", "epic", "release", "test")
QUORL_DEFINE_STORE_ENUM(GateRequester, "developer", "person", "quorl")
QUORL_DEFINE_STORE_ENUM(GateResult, "green", "red", "aborted")
QUORL_DEFINE_STORE_ENUM(TestResult, "passed", "failed", "skipped")
QUORL_DEFINE_STORE_ENUM(SurfaceKind, "phone", "simulator", "browser", "design", "debug")
QUORL_DEFINE_STORE_ENUM(ShowVerdict, "approved", "sent_back", "direction_right", "redirect")
QUORL_DEFINE_STORE_ENUM(InstallResult, "installing", "installed", "failed")

GateSubjectKind subjectKind(GateKind kind)
{
    switch (kind) {
    case GateKind::story:
        return GateSubjectKind::story;
    case GateKind::phase:
        return GateSubjectKind::phase;
    case GateKind::epic:
        return GateSubjectKind::epic;
    case GateKind::release:
        return GateSubjectKind::release;
    case GateKind::test:
        return GateSubjectKind::test;
    }
    return GateSubjectKind::story;
}

bool signsOff(ShowVerdict verdict)
{
    return verdict == ShowVerdict::approved || verdict == ShowVerdict::directionRight;
}

} // namespace quorl
