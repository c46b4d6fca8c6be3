#include "core/text/unicode_pattern.h"

#include <QRegularExpression>

namespace quorl {

QRegularExpression unicodePattern(const QString &source)
{
    return QRegularExpression(source, QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace quorl
