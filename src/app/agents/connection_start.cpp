#include "app/agents/connection_start.h"

namespace quorl {

void ConnectionStart::finish(std::exception_ptr error)
{
    m_finished = true;
    m_error = std::move(error);
    Q_EMIT done();
}

} // namespace quorl
