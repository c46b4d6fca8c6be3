#include "record/uuid_text.h"

#include "core/hex_digit.h"

#include <array>

namespace quorl {

std::optional<QUuid> uuidFromText(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Read by hand rather than through QString: ids are decoded for every
    // row of every read.
    std::array<uchar, 16> bytes{};
    std::size_t at = 0;
    for (uchar &byte : bytes) {
        if (at == 8 || at == 13 || at == 18 || at == 23)
            ++at;
        const int high = hexDigitValue(text[at]);
        const int low = hexDigitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        byte = uchar(high << 4 | low);
        at += 2;
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace quorl
