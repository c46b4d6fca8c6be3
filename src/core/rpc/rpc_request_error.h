#pragma once

#include <exception>
#include <string>

namespace quorl {

// The agent answered a request with an error; the message is the agent's
// own text, shown unchanged.
class RPCRequestError : public std::exception {
public:
    explicit RPCRequestError(std::string message) : m_message(std::move(message)) {}

    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace quorl
