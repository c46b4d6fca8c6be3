#include "core/text/blank_trimming.h"

namespace quorl {

QString trimmedOfBlanks(const QString &line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && (line[first] == u' ' || line[first] == u'\t'))
        ++first;
    while (last > first && (line[last - 1] == u' ' || line[last - 1] == u'\t'))
        --last;
    return line.mid(first, last - first);
}

std::string trimmedOfBlanks(const std::string &line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::string trimmedOfWhiteSpace(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

bool isBlankText(const std::string &text)
{
    return QString::fromStdString(text).trimmed().isEmpty();
}

} // namespace quorl
