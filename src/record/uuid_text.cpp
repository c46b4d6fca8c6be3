#include "record/uuid_text.h"

#include "core/text/hex_digit.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorl {
namespace {

// Every byte's value as a digit, so that reading one costs a single load:
// ids are decoded for every row of every read.
constexpr auto digitValues = [] {
    std::array<std::int8_t, 256> values{};
    for (std::size_t byte = 0; byte < values.size(); ++byte)
        values[byte] = std::int8_t(hexDigitValue(char(byte)));
    return values;
}();

// Where the two digits of each of the id's sixteen bytes begin.
constexpr std::array<std::size_t, 16> bytePlaces{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

} // namespace

std::optional<QUuid> uuidFromText(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::array<uchar, 16> bytes{};
    // Negative once any character is no digit.
    int digits = 0;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const int high = digitValues[uchar(text[bytePlaces[index]])];
        const int low = digitValues[uchar(text[bytePlaces[index] + 1])];
        digits |= high | low;
        bytes[index] = uchar(high << 4 | low);
    }
    if (digits < 0)
        return std::nullopt;
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace quorl
