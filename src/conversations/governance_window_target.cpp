#include "conversations/governance_window_target.h"

namespace quorl {

QString windowIdentity(const GovernanceWindowTarget &target)
{
    return QString::fromStdString(target.project.string()) + QLatin1Char('\n')
           + (target.kind == GovernanceKind::patterns ? QStringLiteral("patterns") : QStringLiteral("principles"))
           + QLatin1Char('\n') + QString::fromStdString(target.file.string());
}

} // namespace quorl
