#include "core/quorl_error.h"

#include <utility>

namespace quorl {

QuorlError::QuorlError(std::string message) : m_message(std::move(message)) {}

std::string errorDescription(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        return known.what();
    } catch (...) {
        return "An unknown error occurred.";
    }
}

} // namespace quorl
