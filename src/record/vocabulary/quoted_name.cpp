#include "record/vocabulary/quoted_name.h"

namespace quorl {

std::string quotedName(std::string_view name)
{
    return "\u2018" + std::string(name) + "\u2019";
}

} // namespace quorl
