#pragma once

#include "record/store_enum.h"

namespace quorl {

enum class ScopeKind { app, feature };
QUORL_DECLARE_STORE_ENUM(ScopeKind);

// Only approved tests run in gates.
enum class TestStatus { discovered, approved, retired };
QUORL_DECLARE_STORE_ENUM(TestStatus);

// What a gate run proves.
enum class GateKind { story, phase, epic, release, test };
QUORL_DECLARE_STORE_ENUM(GateKind);

// The kind of subject a gate run proves; always the one named like its
// gate kind.
enum class GateSubjectKind { story, phase, epic, release, test };
QUORL_DECLARE_STORE_ENUM(GateSubjectKind);

// Who asked for a gate run; `quorl` is the application itself.
enum class GateRequester { developer, person, quorl };
QUORL_DECLARE_STORE_ENUM(GateRequester);

// A running gate has no result yet.
enum class GateResult { green, red, aborted };
QUORL_DECLARE_STORE_ENUM(GateResult);

enum class TestResult { passed, failed, skipped };
QUORL_DECLARE_STORE_ENUM(TestResult);

enum class SurfaceKind { phone, simulator, browser, design, debug };
QUORL_DECLARE_STORE_ENUM(SurfaceKind);

// The person's verdict on a show; the same words as the first four input
// verdicts.
enum class ShowVerdict { approved, sentBack, directionRight, redirect };
QUORL_DECLARE_STORE_ENUM(ShowVerdict);

// The state of installing a show's work on its surface.
enum class InstallResult { installing, installed, failed };
QUORL_DECLARE_STORE_ENUM(InstallResult);

GateSubjectKind subjectKind(GateKind kind);
// A show is signed off when the person approved it or found its direction
// right.
bool signsOff(ShowVerdict verdict);

} // namespace quorl
