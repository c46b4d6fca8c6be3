#pragma once

#include "governance/coverage/coverage_scan.h"
#include "platform/theme/quorl_theme.h"

namespace quorl {

// The fill of a status wherever it is drawn: treemap, legend, file panel.
ThemeColour coverageStatusTone(CoverageStatus status);
QColor coverageStatusFill(CoverageStatus status, const QPalette &palette);

// The two tones as text: the light appearance takes a darker form of the
// fill, since the fills themselves are too pale to read on white.
inline constexpr ThemeColour coveragePatternInk = QuorlTheme::adaptive("#a16207", "#eab308");
inline constexpr ThemeColour coveragePrincipleInk = QuorlTheme::adaptive("#2563eb", "#60a5fa");

} // namespace quorl
