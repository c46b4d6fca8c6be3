#include "record/vocabulary/word_title.h"

namespace quorl {

std::string wordTitle(std::string_view stored)
{
    std::string title(stored);
    if (!title.empty() && title.front() >= 'a' && title.front() <= 'z')
        title.front() = char(title.front() - 'a' + 'A');
    return title;
}

} // namespace quorl
