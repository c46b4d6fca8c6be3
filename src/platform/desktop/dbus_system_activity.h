#pragma once

#include "platform/desktop/system_activity.h"

namespace quorl {

// Holds through logind's idle inhibitor on the system bus, else the
// desktop's screen saver inhibitor on the session bus; without either, a
// hold that keeps nothing awake and says so.
class DBusSystemActivity final : public SystemActivity {
public:
    explicit DBusSystemActivity(std::string applicationName = "Quorl");

    std::unique_ptr<Hold> begin(const std::string &reason) override;

private:
    std::string m_applicationName;
};

} // namespace quorl
