#pragma once

namespace quorl::testing {

// GLib's session bus connection, which libsecret opens, ends the whole
// process with SIGTERM when its bus goes away. A test that starts a private
// bus for it and ends that bus again keeps the test process alive so.
void outliveTheSessionBus();

} // namespace quorl::testing
