#pragma once

#include <exception>
#include <string>

namespace quorl {

// The one error the system throws for failures it words itself. The message
// is a finished sentence for the person; whoever catches it shows it as is.
class QuorlError : public std::exception {
public:
    explicit QuorlError(std::string message);

    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// The text of any caught error: a QuorlError's sentence unchanged, another
// exception's own description, and a fixed sentence for anything else.
std::string errorDescription(std::exception_ptr error);

} // namespace quorl
