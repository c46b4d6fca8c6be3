#include "lifecycle/engine/environments/title_slug.h"

#include <QList>
#include <QString>

namespace quorl {

std::string titleSlug(std::string_view title, const QUuid &id)
{
    const QString lowered = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toLower();
    std::string result;
    for (const char32_t scalar : lowered.toUcs4()) {
        const bool plain = (scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9');
        if (plain)
            result += static_cast<char>(scalar);
        else if (!result.empty() && result.back() != '-')
            result += '-';
        if (result.size() >= 40)
            break;
    }
    while (!result.empty() && result.back() == '-')
        result.pop_back();
    if (result.empty())
        result = "work";
    return result + "-" + id.toString(QUuid::WithoutBraces).toLower().left(6).toStdString();
}

} // namespace quorl
