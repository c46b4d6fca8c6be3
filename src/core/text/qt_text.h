#pragma once

#include <QString>

#include <string_view>

namespace quorl {

// UTF-8 text as a QString.
inline QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace quorl
