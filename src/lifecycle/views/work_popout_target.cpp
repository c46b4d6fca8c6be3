#include "lifecycle/views/work_popout_target.h"

#include <QStringList>

namespace quorl {

namespace {

QString text(const std::optional<QUuid> &id)
{
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}

} // namespace

QString windowIdentity(const WorkPopoutTarget &target)
{
    const QString section =
        target.section ? QString::number(int(target.section->kind)) + QLatin1Char(':') + text(target.section->story)
                       : QString();
    return QStringList{QString::fromStdString(target.project), text(target.epic), text(target.story), section,
                       text(target.release)}
        .join(QLatin1Char('\n'));
}

} // namespace quorl
