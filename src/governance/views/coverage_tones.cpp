#include "governance/views/coverage_tones.h"

#include "widgets/style/lifecycle_style.h"

namespace quorl {

ThemeColour coverageStatusTone(CoverageStatus status)
{
    switch (status) {
    case CoverageStatus::both:
        return LifecycleStyle::success;
    case CoverageStatus::patterns:
        return LifecycleStyle::patternTone;
    case CoverageStatus::principles:
        return LifecycleStyle::principleTone;
    case CoverageStatus::unmanaged:
        break;
    }
    return LifecycleStyle::mutedForeground;
}

QColor coverageStatusFill(CoverageStatus status, const QPalette &palette)
{
    return coverageStatusTone(status).in(palette);
}

} // namespace quorl
