#include "core/processes/freed_in_background.h"

#include <QThreadPool>

namespace quorl {

void freeInBackground(std::function<void()> free)
{
    if (QThreadPool *pool = QThreadPool::globalInstance())
        pool->start(std::move(free));
    else
        free();
}

} // namespace quorl
