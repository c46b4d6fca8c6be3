#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quorl {

// Keeping the machine from idle sleep while the person's agents work.
class SystemActivity {
public:
    // The activity lasts until its hold is destroyed.
    class Hold {
    public:
        virtual ~Hold() = default;
        // Why this hold keeps nothing awake, when it does not.
        virtual std::optional<std::string> limitation() const { return std::nullopt; }
    };

    virtual ~SystemActivity() = default;
    virtual std::unique_ptr<Hold> begin(const std::string &reason) = 0;
};

} // namespace quorl
