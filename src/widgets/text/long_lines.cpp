#include "widgets/text/long_lines.h"

namespace quorl {

bool holdsLineLongerThan(QStringView text, qsizetype bound)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        if ((end < 0 ? text.size() : end) - start > bound)
            return true;
        if (end < 0)
            return false;
        start = end + 1;
    }
}

} // namespace quorl
