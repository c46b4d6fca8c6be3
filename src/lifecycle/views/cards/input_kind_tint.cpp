#include "lifecycle/views/cards/input_kind_tint.h"

#include "widgets/style/lifecycle_style.h"

namespace quorl {

ThemeColour tint(InputKindTone tone)
{
    switch (tone) {
    case InputKindTone::amber:
        return QuorlTheme::adaptive("#b45309", "#f59e0b");
    case InputKindTone::violet:
        return QuorlTheme::adaptive("#7c3aed", "#a78bfa");
    case InputKindTone::blue:
        return QuorlTheme::adaptive("#2563eb", "#60a5fa");
    case InputKindTone::success:
        return LifecycleStyle::success;
    case InputKindTone::muted:
        return LifecycleStyle::mutedForeground;
    case InputKindTone::projectManager:
        return LifecycleStyle::pm;
    }
    return LifecycleStyle::mutedForeground;
}

} // namespace quorl
