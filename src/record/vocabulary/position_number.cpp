#include "record/vocabulary/position_number.h"

#include "record/types/token_count.h"

namespace quorl {

std::int64_t positionNumber(std::int64_t position)
{
    return saturatingAdd(position, 1);
}

} // namespace quorl
