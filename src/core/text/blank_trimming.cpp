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
    // Asked of the composer's draft on every keystroke: a character that is
    // plainly not white space mostly comes early, so only from the first
    // byte outside ASCII on is the rest decoded, as QString would read it.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80)
            return QString::fromUtf8(text.data() + at, qsizetype(text.size() - at)).trimmed().isEmpty();
        if (byte != ' ' && (byte < '\t' || byte > '\r'))
            return false;
    }
    return true;
}

} // namespace quorl
