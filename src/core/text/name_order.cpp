#include "core/text/name_order.h"

#include <QCollator>

namespace quorl {
namespace {

qsizetype runEnd(const QString &text, qsizetype start, bool digits)
{
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return end;
}

// Digit runs compare by value: fewer significant digits is smaller.
int compareNumbers(QStringView lhs, QStringView rhs)
{
    while (lhs.size() > 1 && lhs.front() == QLatin1Char('0'))
        lhs = lhs.mid(1);
    while (rhs.size() > 1 && rhs.front() == QLatin1Char('0'))
        rhs = rhs.mid(1);
    if (lhs.size() != rhs.size())
        return lhs.size() < rhs.size() ? -1 : 1;
    return lhs.compare(rhs);
}

} // namespace

bool namesInOrder(const QString &lhs, const QString &rhs)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    qsizetype left = 0;
    qsizetype right = 0;
    while (left < lhs.size() && right < rhs.size()) {
        const bool leftDigits = lhs.at(left).isDigit();
        const bool rightDigits = rhs.at(right).isDigit();
        const qsizetype leftEnd = runEnd(lhs, left, leftDigits);
        const qsizetype rightEnd = runEnd(rhs, right, rightDigits);
        const QStringView leftRun = QStringView(lhs).mid(left, leftEnd - left);
        const QStringView rightRun = QStringView(rhs).mid(right, rightEnd - right);
        const int order = leftDigits && rightDigits ? compareNumbers(leftRun, rightRun)
                                                    : collator.compare(leftRun, rightRun);
        if (order != 0)
            return order < 0;
        left = leftEnd;
        right = rightEnd;
    }
    return lhs.size() - left < rhs.size() - right;
}

} // namespace quorl
