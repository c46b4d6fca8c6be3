#pragma once

#include "governance/governance_item.h"
#include "platform/theme/quorl_theme.h"

namespace quorl {

// The accent of a library kind, the same in light and dark: amber for
// patterns, blue for principles. A fill colour; text in it needs a darker form.
constexpr ThemeColour governanceKindTone(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? QuorlTheme::adaptive("#f2b02e", "#f2b02e")
                                            : QuorlTheme::adaptive("#4f8ce8", "#4f8ce8");
}

} // namespace quorl
