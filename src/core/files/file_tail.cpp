#include "core/files/file_tail.h"

#include "core/files/capped_read.h"

namespace quorl {

FileTail FileTail::read(const std::filesystem::path &file, std::int64_t from, std::int64_t limit)
{
    CappedRead part = CappedRead::read(file, from, limit, CappedPart::end);
    return {std::move(part.bytes), part.start, part.shrank, part.leftOut > 0};
}

} // namespace quorl
