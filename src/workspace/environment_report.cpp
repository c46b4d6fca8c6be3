#include "workspace/environment_report.h"

#include "core/text/text_lines.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <set>

namespace quorl {
namespace {

constexpr std::int64_t rangeLimit = 999;

// Spaces, tabs and the other Unicode space separators.
QString trimmedOfSpaces(const QString &text)
{
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<std::int64_t> integer(const QString &chunk)
{
    const QString text = trimmedOfSpaces(chunk);
    if (text.isEmpty() || text.startsWith(u'-'))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> EnvironmentReport::portBlock(std::int64_t index, std::optional<std::int64_t> base,
                                                    std::optional<std::int64_t> stride)
{
    if (!base || !stride || *stride < 1 || index < 0)
        return std::nullopt;
    const std::int64_t first = *base + index * *stride;
    if (*stride == 1)
        return std::to_string(first);
    return std::to_string(first) + "-" + std::to_string(first + *stride - 1);
}

EnvironmentReport EnvironmentReport::parse(const std::string &output)
{
    EnvironmentReport report;
    const QString text = QString::fromStdString(output);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        const QString line = trimmedOfSpaces(text.mid(start, end - start));
        start = end + 1;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = trimmedOfSpaces(line.left(equals));
        const QString value = trimmedOfSpaces(line.mid(equals + 1));
        if (value.isEmpty())
            continue;
        if (key == u"QUORL_PORTS")
            report.ports = value.toStdString();
        else if (key == u"QUORL_STACK")
            report.stack = value.toStdString();
        else if (key == u"QUORL_SIMULATOR")
            report.simulator = value.toStdString();
    }
    return report;
}

std::vector<std::int64_t> EnvironmentReport::portNumbers(const std::string &ports)
{
    std::set<std::int64_t> numbers;
    const QStringList pieces = QString::fromStdString(ports).split(QRegularExpression(QStringLiteral("[, ]")),
                                                                   Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        std::vector<std::int64_t> found;
        for (const QString &chunk : piece.split(QRegularExpression(QStringLiteral("[-\u2013]")), Qt::SkipEmptyParts))
            if (const std::optional<std::int64_t> number = integer(chunk))
                found.push_back(*number);
        if (found.size() == 1)
            numbers.insert(found.front());
        else if (found.size() == 2 && found[1] >= found[0] && found[1] - found[0] <= rangeLimit)
            for (std::int64_t port = found[0]; port <= found[1]; ++port)
                numbers.insert(port);
    }
    return {numbers.begin(), numbers.end()};
}

} // namespace quorl
